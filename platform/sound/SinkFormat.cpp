// SPDX-License-Identifier: MIT
#include "SinkFormat.h"

#include <QAudioDevice>
#include <algorithm>

namespace naksuri {

namespace {

constexpr int fallbackRate = 48000;

bool isSinkRate(int rate)
{
    return rate >= minSinkRate && rate <= maxSinkRate;
}

// The sample types PcmStream can write.
bool isWritable(QAudioFormat::SampleFormat sampleFormat)
{
    switch (sampleFormat) {
    case QAudioFormat::UInt8:
    case QAudioFormat::Int16:
    case QAudioFormat::Int32:
    case QAudioFormat::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

QAudioFormat sinkFormat(const QAudioDevice& device, int fileRate, int fileChannels)
{
    const QAudioFormat preferred = device.preferredFormat();
    int rate = fileRate;
    if (!isSinkRate(rate))
        rate = isSinkRate(preferred.sampleRate()) ? preferred.sampleRate() : fallbackRate;

    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(std::clamp(fileChannels, 1, 2));
    for (const auto sampleFormat : {QAudioFormat::Int16, QAudioFormat::Float}) {
        format.setSampleFormat(sampleFormat);
        if (device.isFormatSupported(format))
            return format;
    }
    // The device wants something else: its own format, as long as that too is one every part
    // of the way can handle.
    if (preferred.isValid() && isSinkRate(preferred.sampleRate()) &&
        preferred.channelCount() >= 1 && isWritable(preferred.sampleFormat()))
        return preferred;
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace naksuri
