// SPDX-License-Identifier: MIT
#include "TestWav.h"

#include <QFile>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace {

void putLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

} // namespace

namespace TestWav {

QByteArray header(int rate, quint32 dataBytes)
{
    QByteArray out("RIFF");
    putLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    for (const auto& [value, bytes] :
         {std::pair{16, 4}, {1, 2}, {1, 2}, {rate, 4}, {2 * rate, 4}, {2, 2}, {16, 2}})
        putLe(out, quint32(value), bytes);
    out += "data";
    putLe(out, dataBytes, 4);
    return out;
}

QByteArray tone(int rate, double seconds)
{
    QByteArray samples;
    for (int f = 0; f < int(seconds * rate); ++f)
        putLe(samples,
              quint32(qint16(16383 * std::sin(2 * std::numbers::pi * 440 * f / double(rate)))), 2);
    return header(rate, quint32(samples.size())) + samples;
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
            if (format.isFloat) {
                const auto s = float(v);
                quint32 bits = 0;
                std::memcpy(&bits, &s, sizeof bits);
                putLe(data, bits, 4);
            } else if (format.bits == 8) {
                putLe(data, quint32(std::lround(v * 127 + 128)), 1);
            } else {
                const double scale = std::ldexp(1.0, format.bits - 1) - 1;
                putLe(data, quint32(qint32(std::llround(v * scale))), sampleBytes);
            }
        }
    }
    // Sizes the header cannot hold wrap, as they would in a file written carelessly.
    const quint64 blockAlign = quint64(format.channels) * quint64(sampleBytes);
    QByteArray out("RIFF");
    putLe(out, quint32(36 + data.size()), 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);
    putLe(out, format.isFloat ? 3 : 1, 2);
    putLe(out, format.channels, 2);
    putLe(out, format.rate, 4);
    putLe(out, quint32(quint64(format.rate) * blockAlign), 4);
    putLe(out, quint32(blockAlign), 2);
    putLe(out, format.bits, 2);
    out += "data";
    putLe(out, quint32(declaredData >= 0 ? declaredData : data.size()), 4);
    return out + data;
}

} // namespace TestWav

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
