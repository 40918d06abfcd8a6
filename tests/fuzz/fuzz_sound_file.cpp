// SPDX-License-Identifier: MIT
// Any bytes as a chosen sound file: opening it through the media player,
// choosing the format the audio sink gets for it, and decoding it the way the
// sink pulls it must end (with a sound or an EMCIDeviceError), never crash,
// hang or leak, and the sink must only ever get a format it can play. No audio
// output is touched.
#include "EMCIDeviceError.h"
#include "PcmStream.h"
#include "SinkFormat.h"
#include "SoundFile.h"
#include "StreamingPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

QString g_path;

// Output frames beyond which a conversion is not worth a fuzz run's time: a file
// that declares 1 Hz played at 48 kHz is correct but slow, and says nothing new.
constexpr double maxOutputFrames = 1 << 18;

void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

QAudioFormat format(int rate, int channels, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleFormat(sampleFormat);
    return f;
}

// Pulls the whole sound through a stream in the sink's chunk size and checks
// that it ends after about as many frames as the file has.
void drain(naksuri::SoundFile& file, const QAudioFormat& out)
{
    const double step = double(file.sampleRate()) / out.sampleRate();
    const double expected = double(file.frames()) / step;
    if (expected > maxOutputFrames)
        return;
    check(file.seek(0), "cannot seek to the start");
    naksuri::PcmStream stream(file, 0, out);
    check(stream.open(QIODevice::ReadOnly), "stream does not open");
    check(stream.bytesAvailable() >= 0, "negative bytes available");

    // QIODevice's own buffer hands out bytes, not frames: only the total must be whole frames.
    std::vector<char> buffer(4096);
    qint64 bytes = 0;
    for (;;) {
        const qint64 got = stream.read(buffer.data(), qint64(buffer.size()));
        check(got >= 0, "read error on a decodable file");
        if (got == 0)
            break;
        bytes += got;
        // Linear interpolation may add the one last frame; anything beyond is a runaway.
        check(double(bytes / out.bytesPerFrame()) <= expected + 2,
              "stream gives more than the file holds");
        check(stream.bytesAvailable() >= 0, "negative bytes available");
    }
    check(bytes % out.bytesPerFrame() == 0, "a partial frame at the end");
    check(stream.atEnd(), "stream stopped before its end");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt objects in the player want an application; no event loop ever runs.
    static QCoreApplication app(*argc, *argv);
    g_path = QDir::temp().filePath(
        QStringLiteral("naksuri-fuzz-%1.wav").arg(QCoreApplication::applicationPid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        QFile out(g_path);
        check(out.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the temp file");
        check(out.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size),
              "short write");
    }

    // The player's own open: the same checks and texts as a real choice.
    naksuri::StreamingPlayer player;
    if (!player.open(g_path).isEmpty()) {
        check(!player.isOpen(), "a failed open left a device open");
        QFile::remove(g_path);
        return 0;
    }
    check(player.isOpen() && player.length() > 0, "an open device without frames");
    player.close();

    // The format the sink would get, here without a device: whatever the file
    // declares, one that Qt's audio output can run (its 20 ms period never
    // without frames) and that the stream can write.
    naksuri::SoundFile file(g_path);
    const QAudioFormat chosen =
        naksuri::sinkFormat(QAudioDevice(), file.sampleRate(), file.channels());
    check(chosen.isValid() && chosen.bytesPerFrame() > 0, "the sink would get no valid format");
    check(chosen.sampleRate() >= naksuri::minSinkRate &&
              chosen.sampleRate() <= naksuri::maxSinkRate,
          "the sink would get a rate outside its range");
    check(chosen.channelCount() >= 1 && chosen.channelCount() <= 2,
          "the sink would get an odd channel count");
    check(chosen.framesForDuration(20'000) > 0, "a 20 ms period without frames");

    // Decoded as the sink would pull it: in the chosen format, in the file's own
    // one, and converted to the usual desktop formats (rate, channel mapping,
    // sample type).
    for (const QAudioFormat& out :
         {chosen, format(file.sampleRate(), file.channels(), QAudioFormat::Int16),
          format(48000, 2, QAudioFormat::Float), format(8000, 1, QAudioFormat::UInt8),
          format(44100, 6, QAudioFormat::Int32)})
        drain(file, out);
    QFile::remove(g_path);
    return 0;
}
