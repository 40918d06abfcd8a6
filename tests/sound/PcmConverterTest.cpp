// SPDX-License-Identifier: MIT
// What the sound server is fed for a file: the whole sound, in the stream's
// channels and rate, with levels kept.
#include "sound/PcmConverter.h"

#include "TestSounds.h"
#include "sound/SoundFile.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using naksuri::PcmConverter;
using naksuri::SoundFile;
using naksuri::StreamFormat;
using namespace testsounds;

namespace {

struct Conversion
{
    const char* name;
    int fileRate;
    int fileChannels;
    std::int64_t frames;
    StreamFormat stream;
    std::int64_t readFrames; // asked for in each read
};

// The steepest conversion one can still need (a 1000 Hz file played at 192 kHz)
// first failed under fuzzing: the last chunk's refill dropped the frames already
// passed, and the read went on from the position before the drop.
const Conversion conversions[] = {
    {"Up1kTo192k", 1000, 1, 17, {192000, 1}, 512},
    {"Up8kTo48k", 8000, 1, 4000, {48000, 1}, 512},
    {"Up8kTo44k1OddReads", 8000, 2, 4000, {44100, 2}, 125},
    {"Up22k05To48kOneFrameAtATime", 22050, 2, 3000, {48000, 2}, 1},
    {"Down48kTo8k", 48000, 2, 5000, {8000, 1}, 512},
    {"SameRate", 16000, 1, 5000, {16000, 1}, 512},
    {"SixChannelsKept", 48000, 6, 2000, {48000, 6}, 512},
    {"FortyChannelsIntoOne", 44100, 40, 2000, {48000, 1}, 512},
};

class Converting : public testing::TestWithParam<Conversion>
{
};

// Left channel 0.5, the others 0.25.
double level(int channel, std::int64_t)
{
    return channel == 0 ? 0.5 : 0.25;
}

} // namespace

TEST_P(Converting, HandsOutTheWholeSoundAtItsLevels)
{
    const Conversion& c = GetParam();
    TempDir dir;
    write(dir.file("level.wav"), {.rate = c.fileRate,
                                  .channels = c.fileChannels,
                                  .seconds = double(c.frames) / c.fileRate,
                                  .signal = level});
    SoundFile file(dir.file("level.wav"));
    PcmConverter converter(file, 0, c.stream);

    std::vector<float> all;
    std::vector<float> buffer(std::size_t(c.readFrames * c.stream.channels));
    for (;;) {
        const std::int64_t got = converter.read(buffer.data(), c.readFrames);
        ASSERT_GE(got, 0);
        if (got == 0)
            break;
        // A short read before the end would tell the server the sound is over.
        ASSERT_TRUE(got == c.readFrames || converter.atEnd()) << "short read before the end";
        all.insert(all.end(), buffer.begin(), buffer.begin() + got * c.stream.channels);
    }
    EXPECT_TRUE(converter.atEnd());
    const auto frames = std::int64_t(all.size()) / c.stream.channels;
    EXPECT_EQ(frames, converter.delivered());
    const std::int64_t expected = c.frames * c.stream.rate / c.fileRate;
    EXPECT_LE(std::llabs(frames - expected), c.stream.rate / c.fileRate + 1)
        << frames << " frames, expected about " << expected;

    // Mixed into one channel: the mean of all; else each channel as it is.
    const double mixed = (0.5 + 0.25 * (c.fileChannels - 1)) / c.fileChannels;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto channel = int(i % std::size_t(c.stream.channels));
        const double want = c.stream.channels == 1 ? mixed : level(channel, 0);
        ASSERT_NEAR(all[i], want, 0.001) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(PcmConverter, Converting, testing::ValuesIn(conversions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PcmConverter, StartsAtTheGivenFrame)
{
    TempDir dir;
    // Each frame holds its own index, scaled.
    write(dir.file("ramp.wav"),
          {.rate = 8000, .seconds = 0.5, .format = 0, .signal = [](int, std::int64_t f) {
               return double(f) / 8192.0;
           }});
    SoundFile file(dir.file("ramp.wav"));
    ASSERT_TRUE(file.seek(1000));
    PcmConverter converter(file, 1000, {8000, 1});
    std::vector<float> frames(5000);
    EXPECT_EQ(converter.read(frames.data(), 5000), 3000);
    EXPECT_NEAR(frames[0], 1000.0 / 8192.0, 0.0001);
    EXPECT_TRUE(converter.atEnd());
}
