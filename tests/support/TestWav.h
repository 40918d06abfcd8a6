// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Sound files that tests write for themselves.
namespace TestWav {

// The 44-byte header of a 16-bit mono RIFF WAVE file declaring dataBytes of samples.
QByteArray header(int rate, quint32 dataBytes);
// A 16-bit mono RIFF WAVE file holding a 440 Hz tone at half scale.
QByteArray tone(int rate, double seconds);

} // namespace TestWav

// Writes bytes to a file, replacing it; false when that failed.
bool writeFile(const QString& path, const QByteArray& bytes);
