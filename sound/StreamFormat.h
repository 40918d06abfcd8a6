// SPDX-License-Identifier: MIT
#pragma once

namespace naksuri {

// The format the sound server is handed: 32-bit float samples in the
// machine's byte order, interleaved, at rate frames a second.
struct StreamFormat
{
    int rate = 48000;
    int channels = 2;

    int bytesPerFrame() const { return channels * int(sizeof(float)); }
    bool operator==(const StreamFormat&) const = default;
};

// The rates the server is ever handed. Every sound server plays this range at
// its own rate or resamples it; PcmConverter converts any file to it.
constexpr int minStreamRate = 8000;
constexpr int maxStreamRate = 192000;
constexpr int fallbackStreamRate = 48000;
// The most channels one stream carries (the server's limit).
constexpr int maxStreamChannels = 32;

// The format for a file of the given rate and channel count: the file's own
// rate when it lies in the range above, else 48 kHz; the file's own channels,
// which the server places by the file's channel map (streamChannelMap) and
// mixes for its speakers, or for a file of more than a stream carries one
// channel, all of the file's mixed evenly into it.
StreamFormat streamFormat(int fileRate, int fileChannels);

} // namespace naksuri
