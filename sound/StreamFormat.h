// SPDX-License-Identifier: MIT
#pragma once

namespace naksuri {

// The format the sound server is handed: 32-bit float samples in the
// machine's byte order, interleaved, at rate frames a second in one or two
// channels.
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

// The format for a file of the given rate and channel count: the file's own
// rate when it lies in the range above, else 48 kHz; one or two channels
// (more are mixed onto two).
StreamFormat streamFormat(int fileRate, int fileChannels);

} // namespace naksuri
