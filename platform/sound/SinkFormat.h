// SPDX-License-Identifier: MIT
#pragma once

#include <QAudioFormat>

class QAudioDevice;

namespace naksuri {

// The rates the audio sink is ever handed. Qt's PulseAudio output divides by its 20 ms period in
// frames, which is zero below 50 Hz, and devices stop somewhere above 192 kHz; every device plays
// this range, and PcmStream converts any file to it.
constexpr int minSinkRate = 8000;
constexpr int maxSinkRate = 192000;

// The format to open the device with for a file of the given rate and channel count: the file's
// own rate when it lies in the sink's range, otherwise the device's preferred one (or 48 kHz);
// one or two channels (more are mapped onto two); a sample type the device takes and PcmStream
// writes. Works with a null device too (no audio output): the result is then the plain choice.
QAudioFormat sinkFormat(const QAudioDevice& device, int fileRate, int fileChannels);

} // namespace naksuri
