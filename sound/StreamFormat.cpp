// SPDX-License-Identifier: MIT
#include "StreamFormat.h"

#include <algorithm>

namespace naksuri {

StreamFormat streamFormat(int fileRate, int fileChannels)
{
    const bool rateFits = fileRate >= minStreamRate && fileRate <= maxStreamRate;
    return {.rate = rateFits ? fileRate : fallbackStreamRate,
            .channels = std::clamp(fileChannels, 1, 2)};
}

} // namespace naksuri
