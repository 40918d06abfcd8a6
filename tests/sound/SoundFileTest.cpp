// SPDX-License-Identifier: MIT
// Which files the sound library opens, and the text it gives for the ones it refuses.
#include "sound/SoundFile.h"

#include "TestSounds.h"
#include "sound/SoundError.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

using naksuri::SoundError;
using naksuri::SoundFile;
using namespace testsounds;

namespace {

// Makes files in a temporary folder, opens them as SoundFile and checks either the refusal text or
// what can be read back. The refusals are table driven: a row's function makes the bad file,
// openError turns the exception into text, and RefusedFile looks for the row's fragment in it
// under a time limit. The remaining tests open playable files and check rate, channels, frame
// count, seeking and reading, also after the name has been unlinked. A TempDir has to outlive the
// opening of its files, because its destructor deletes them.
struct Refused
{
    const char* name;
    // Makes the file in the folder and returns its name.
    std::string (*make)(const TempDir& dir);
    const char* says; // a part of the error text
};

std::string openError(const std::string& fileName)
{
    // Only SoundError becomes text. An exception of another type escapes and fails the test, so a
    // refusal must also have the right type.
    try {
        SoundFile file(fileName);
    } catch (const SoundError& error) {
        return error.what();
    }
    // Empty stands for a successful open. No row's fragment can be found in an empty text, so a
    // file that opens by mistake fails its row.
    return {};
}

// A row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores. The functions are called while the test runs, and must capture nothing to
// convert to the plain function pointer in Refused.
const Refused refusedFiles[] = {
    {"NoName", [](const TempDir&) { return std::string(); }, "nimi puuttuu"},
    {"Missing", [](const TempDir& d) { return d.file("missing.wav"); }, "missing.wav\" ei löydy"},
    {"InMissingFolder", [](const TempDir& d) { return d.file("gone/missing.wav"); }, "ei löydy"},
    {"Empty",
     [](const TempDir& d) {
         writeBytes(d.file("empty.wav"), "");
         return d.file("empty.wav");
     },
     "on tyhjä"},
    {"Folder",
     [](const TempDir& d) {
         ::mkdir(d.file("folder.wav").c_str(), 0700);
         return d.file("folder.wav");
     },
     "on kansio"},
    // libsndfile would wait for a writer forever.
    {"FifoDoesNotBlock",
     [](const TempDir& d) {
         ::mkfifo(d.file("fifo.wav").c_str(), 0600);
         return d.file("fifo.wav");
     },
     "ei ole tavallinen tiedosto"},
    {"DeviceDevZero", [](const TempDir&) { return std::string("/dev/zero"); },
     "ei ole tavallinen tiedosto"},
    {"TextNamedWav",
     [](const TempDir& d) {
         writeBytes(d.file("text.wav"), "Tämä ei ole ääntä.\n");
         return d.file("text.wav");
     },
     "Format not recognised"},
    {"TruncatedHeader",
     [](const TempDir& d) {
         // 30 of the header's 44 bytes: the cut falls inside the byte rate field at offsets 28 to
         // 31, so the format chunk is incomplete and no data chunk follows.
         writeBytes(d.file("truncated.wav"), wavHeader(16000, 1000).substr(0, 30));
         return d.file("truncated.wav");
     },
     "ei voi soittaa"},
    // A header that promises 4 GB of samples and has none.
    {"HugeDeclaredSizeNoSamples",
     [](const TempDir& d) {
         writeBytes(d.file("huge.wav"), wavHeader(16000, 0xfffffff0));
         return d.file("huge.wav");
     },
     "ei ole ääntä"},
    {"RateBelow1000Hz",
     [](const TempDir& d) {
         // One below the lowest rate accepted, so the row pins the exact limit; 1000 Hz itself
         // opens in the test of formats below.
         write(d.file("999.wav"), {.rate = 999});
         return d.file("999.wav");
     },
     "näytteenottotaajuutta 999 Hz ei voi soittaa: taajuuden pitää olla 1000–768000 Hz."},
    {"RateAbove768000Hz",
     [](const TempDir& d) {
         // One above the highest rate accepted. A hundredth of a second keeps the file to 7680
         // frames instead of the 384001 that the default half second would write.
         write(d.file("fast.wav"), {.rate = 768001, .seconds = 0.01});
         return d.file("fast.wav");
     },
     "768001 Hz"},
};

class RefusedFile : public testing::TestWithParam<Refused>
{
};

} // namespace

TEST_P(RefusedFile, ThrowsAtOnceWithAText)
{
    TempDir dir;
    const std::string fileName = GetParam().make(dir);
    // Started after the file is made, so that a slow disk or a large test file is not counted
    // against the open.
    const auto started = std::chrono::steady_clock::now();
    const std::string text = openError(fileName);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2))
        << "open must not wait on the file";
    EXPECT_NE(text.find(GetParam().says), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(SoundFile, RefusedFile, testing::ValuesIn(refusedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundFile, OpensAnyFormatLibsndfileReadsAtAnyRateInRange)
{
    struct Case
    {
        const char* name;
        int format;
        int rate;
        int channels;
    };
    const Case cases[] = {
        {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1},
        {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2},
        {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2},
        {"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 22050, 1},
        {"lowest.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1000, 1},
        {"highest.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 768000, 1},
        {"six.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 48000, 6},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(dir.file(c.name),
              {.rate = c.rate, .channels = c.channels, .seconds = 0.25, .format = c.format});
        SoundFile file(dir.file(c.name));
        EXPECT_EQ(file.sampleRate(), c.rate);
        EXPECT_EQ(file.channels(), c.channels);
        // write() rounds the same product the same way: 22050 Hz for 0.25 s is 5512.5, which both
        // sides round to 5513 frames.
        EXPECT_EQ(file.frames(), std::lround(c.rate * 0.25));
    }
}

TEST(SoundFile, KeepsTheFileWhenItsNameIsRemoved)
{
    TempDir dir;
    write(dir.file("tone.wav"), {.rate = 8000, .seconds = 0.5});
    SoundFile file(dir.file("tone.wav"));
    // Unlinking takes away the name, while the data stays for as long as a descriptor is open. The
    // reads below therefore fail if SoundFile opens the file again by name.
    ASSERT_EQ(::unlink(dir.file("tone.wav").c_str()), 0);
    std::vector<float> samples(4000);
    ASSERT_TRUE(file.seek(0));
    // Counts are in frames, and 0.5 s at 8000 Hz is 4000 of them. The file is mono, so the buffer
    // needs as many floats as frames.
    EXPECT_EQ(file.read(samples.data(), 4000), 4000);
    EXPECT_TRUE(file.seek(0));
}

// GSM 6.10 in WAV decodes only forward: the file winds back by decoding it
// again from its start, on the descriptor it keeps, so its name may be gone.
TEST(SoundFile, RewindsAFileThatOnlyDecodesForward)
{
    TempDir dir;
    // Each frame holds its own index, scaled: a seek can be read back.
    write(dir.file("phone.wav"), {.rate = 8000,
                                  .seconds = 0.5,
                                  .format = SF_FORMAT_WAV | SF_FORMAT_GSM610,
                                  .signal = [](int, std::int64_t f) { return 0.1 + f / 8000.0; }});
    SoundFile file(dir.file("phone.wav"));
    ASSERT_GT(file.frames(), 0);
    std::vector<float> first(std::size_t(file.frames()));
    ASSERT_EQ(file.read(first.data(), file.frames()), file.frames());
    float after = 0;
    // Leaves the decoder at its very end, so that the first seek in the loop has to go backwards.
    EXPECT_EQ(file.read(&after, 1), 0);

    ASSERT_EQ(::unlink(dir.file("phone.wav").c_str()), 0);
    // Frame 0 needs the rewind from the end; 1000 and the last frame are then reached by going
    // forward. The name is already gone for all three.
    for (const std::int64_t frame : {std::int64_t(0), std::int64_t(1000), file.frames() - 1}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(file.seek(frame));
        float sample = 0;
        ASSERT_EQ(file.read(&sample, 1), 1);
        // Compared with the first pass and not with the written signal, since GSM is lossy.
        // Decoding the same bytes from the start gives the same values, so exact equality holds.
        EXPECT_EQ(sample, first[std::size_t(frame)]);
    }
    EXPECT_FALSE(file.seek(file.frames() + 1));
}
