// SPDX-License-Identifier: MIT
#include "TestWav.h"

#include <QFile>
#include <cmath>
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

} // namespace TestWav

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
