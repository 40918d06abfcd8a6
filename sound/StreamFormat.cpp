// SPDX-License-Identifier: MIT
#include "StreamFormat.h"

namespace naksuri {

// Judges rate and channel count separately: 4000 Hz stereo becomes 48000 Hz but keeps its 2
// channels, while 40 channels become 1.
StreamFormat streamFormat(int fileRate, int fileChannels)
{
    const bool rateFits = fileRate >= minStreamRate && fileRate <= maxStreamRate;
    const bool channelsFit = fileChannels >= 1 && fileChannels <= maxStreamChannels;
    return {.rate = rateFits ? fileRate : fallbackStreamRate,
            .channels = channelsFit ? fileChannels : 1};
}

} // namespace naksuri
