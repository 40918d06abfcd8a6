// SPDX-License-Identifier: MIT
// Any bytes as a chosen sound file: opening it, choosing the format the sound
// server gets for it, and decoding it the way the stream is fed must end (with
// a sound or a SoundError), never crash, hang or leak, and the server must only
// ever get a format it can play. No sound server is touched.
#include "sound/PcmConverter.h"
#include "sound/SoundError.h"
#include "sound/SoundFile.h"
#include "sound/StreamChannelMap.h"
#include "sound/StreamFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_path;

// Output frames beyond which a conversion is not worth a fuzz run's time: a file
// played at a far higher rate is correct but slow, and says nothing new.
constexpr double maxOutputFrames = 1 << 18;

void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Feeds the whole sound through a converter in the server's request size and
// checks that it ends after about as many frames as the file has.
void drain(naksuri::SoundFile& file, naksuri::StreamFormat out)
{
    const double step = double(file.sampleRate()) / out.rate;
    const double expected = double(file.frames()) / step;
    if (expected > maxOutputFrames)
        return;
    check(file.seek(0), "cannot seek to the start");
    naksuri::PcmConverter converter(file, 0, out);

    std::vector<float> buffer(std::size_t(1024 * out.channels));
    std::int64_t frames = 0;
    for (;;) {
        const std::int64_t got = converter.read(buffer.data(), 1024);
        check(got >= 0, "read error on a decodable file");
        if (got == 0)
            break;
        check(got == 1024 || converter.atEnd(), "a short read before the end");
        frames += got;
        // Linear interpolation may add the one last frame; anything beyond is a runaway.
        check(double(frames) <= expected + 2, "the converter gives more than the file holds");
    }
    check(converter.atEnd(), "the converter stopped before its end");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_path = "/tmp/naksuri-fuzz-" + std::to_string(::getpid()) + ".wav";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (std::FILE* out = std::fopen(g_path.c_str(), "wb")) {
        check(std::fwrite(data, 1, size, out) == size, "short write");
        std::fclose(out);
    } else {
        check(false, "cannot write the temp file");
    }

    std::unique_ptr<naksuri::SoundFile> file;
    try {
        file = std::make_unique<naksuri::SoundFile>(g_path);
    } catch (const naksuri::SoundError& error) {
        check(error.what()[0] != '\0', "a refusal without a text");
        ::unlink(g_path.c_str());
        return 0;
    }
    check(file->frames() > 0, "an open file without frames");

    // The format the server would get: whatever the file declares, a rate in
    // the range every server plays, channels a stream can carry, and a place
    // for each of them that the server accepts.
    const naksuri::StreamFormat chosen =
        naksuri::streamFormat(file->sampleRate(), file->channels());
    check(chosen.rate >= naksuri::minStreamRate && chosen.rate <= naksuri::maxStreamRate,
          "the server would get a rate outside its range");
    check(chosen.channels >= 1 && chosen.channels <= naksuri::maxStreamChannels,
          "the server would get an odd channel count");
    const pa_channel_map places = naksuri::streamChannelMap(*file, chosen.channels);
    check(pa_channel_map_valid(&places) && places.channels == chosen.channels,
          "the server would get channels without places");

    // Decoded as the stream would be fed: in the chosen format and at the
    // usual desktop rate, each also mixed into one channel.
    for (const naksuri::StreamFormat out :
         {chosen, naksuri::StreamFormat{48000, chosen.channels}, naksuri::StreamFormat{8000, 1}})
        drain(*file, out);
    ::unlink(g_path.c_str());
    return 0;
}
