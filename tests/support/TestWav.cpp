// SPDX-License-Identifier: MIT
#include "TestWav.h"

#include <QFile>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Builds RIFF WAVE bytes in memory and writes byte arrays to disk. The public builders all go
// through headerOf, which lays out the fields with putLe, lowest byte first whatever the host's
// byte order. wav() encodes its samples first, because the header needs their total size.
void putLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

// The header of a format chunk and a data chunk: 44 bytes for the plain format, 68 with a
// speaker mask; sizes the fields cannot hold wrap, as they would in a file written carelessly.
QByteArray headerOf(const TestWav::Format& format, quint64 realData, quint64 declaredData)
{
    const bool extensible = format.channelMask != 0;
    const quint64 blockAlign = quint64(format.channels) * quint64(format.bits / 8);
    QByteArray out("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, or 68 - 8 = 60. It counts the
    // real data even when declaredData differs.
    putLe(out, quint32((extensible ? 60 : 36) + realData), 4);
    out += "WAVEfmt ";
    putLe(out, extensible ? 40 : 16, 4);
    const quint32 coding = format.isFloat ? 3 : 1;
    putLe(out, extensible ? 0xfffe : coding, 2);
    putLe(out, format.channels, 2);
    putLe(out, format.rate, 4);
    // Multiplied in 64 bits, then cut to the field: 4294967295 Hz at 4 bytes a frame gives
    // 4294967292.
    putLe(out, quint32(quint64(format.rate) * blockAlign), 4);
    putLe(out, quint32(blockAlign), 2);
    putLe(out, format.bits, 2);
    if (extensible) {
        // Extension bytes that follow: 2 + 4 + 16.
        putLe(out, 22, 2);
        putLe(out, format.bits, 2); // valid bits
        putLe(out, format.channelMask, 4);
        // The coding's GUID: its code, then the fixed tail every such GUID has.
        putLe(out, coding, 4);
        out += QByteArray::fromHex("00001000800000aa00389b71");
    }
    out += "data";
    putLe(out, quint32(declaredData), 4);
    return out;
}

} // namespace

namespace TestWav {

QByteArray header(int rate, quint32 dataBytes)
{
    return headerOf({.rate = quint32(rate)}, dataBytes, dataBytes);
}

QByteArray tone(int rate, double seconds)
{
    // A fraction of a frame is dropped: 0.1 s at 11025 Hz gives 1102 frames.
    return wav({.rate = quint32(rate)}, qint64(seconds * rate));
}

QByteArray wav(const Format& format, qint64 frames, const Signal& signal, qint64 declaredData)
{
    const int sampleBytes = format.bits / 8;
    const Signal tone = [rate = double(format.rate)](int, qint64 frame) {
        return 0.5 * std::sin(2 * std::numbers::pi * 440 * double(frame) / rate);
    };
    const Signal& level = signal ? signal : tone;
    QByteArray data;
    for (qint64 f = 0; f < frames; ++f) {
        for (int c = 0; c < format.channels; ++c) {
            const double v = level(c, f);
            // Writes four bytes whatever format.bits says, so bits must be 32 for the header to
            // match.
            if (format.isFloat) {
                const auto s = float(v);
                quint32 bits = 0;
                std::memcpy(&bits, &s, sizeof bits);
                putLe(data, bits, 4);
            } else if (format.bits == 8) {
                // Unsigned, with silence at 128: -1 gives 1 and 1 gives 255.
                putLe(data, quint32(std::lround(v * 127 + 128)), 1);
            } else {
                // For 16 bits the scale is 32767, so 0.5 becomes 16384; putLe keeps the low bytes
                // of the two's complement value.
                const double scale = std::ldexp(1.0, format.bits - 1) - 1;
                putLe(data, quint32(qint32(std::llround(v * scale))), sampleBytes);
            }
        }
    }
    return headerOf(format, quint64(data.size()),
                    declaredData >= 0 ? quint64(declaredData) : quint64(data.size())) +
           data;
}

} // namespace TestWav

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
