// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QtGlobal>
#include <functional>

// Sound files that tests write for themselves.
namespace TestWav {

// The 44-byte header of a 16-bit mono RIFF WAVE file declaring dataBytes of samples.
QByteArray header(int rate, quint32 dataBytes);
// A 16-bit mono RIFF WAVE file holding a 440 Hz tone at half scale.
QByteArray tone(int rate, double seconds);

// What a WAV file's format chunk says about its samples. Any value the header can hold may be
// given, also ones no real file has (0 channels, a rate of 4294967295 Hz).
struct Format
{
    quint32 rate = 16000;
    quint16 channels = 1;
    quint16 bits = 16;    // 8 (unsigned), 16, 24 or 32
    bool isFloat = false; // 32-bit IEEE float samples instead of integers
    // Where the channels belong, as the extensible format's speaker mask
    // (bit 0 front left, 1 front right, 2 front centre, 3 LFE, 4 and 5 rear,
    // 8 rear centre, 9 and 10 side); 0 writes the plain format, which says nothing.
    quint32 channelMask = 0;
};

// One sample of one channel, -1 to 1, at a frame index.
using Signal = std::function<double(int channel, qint64 frame)>;

// A RIFF WAVE file of `frames` frames in the given format; every channel holds `signal`, by
// default a 440 Hz tone at half scale. A negative declaredData writes the true data size.
QByteArray wav(const Format& format, qint64 frames, const Signal& signal = {},
               qint64 declaredData = -1);

} // namespace TestWav

Q_DECLARE_METATYPE(TestWav::Format)

// Writes bytes to a file, replacing it; false when that failed.
bool writeFile(const QString& path, const QByteArray& bytes);
