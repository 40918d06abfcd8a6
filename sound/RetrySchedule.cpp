// SPDX-License-Identifier: MIT
#include "RetrySchedule.h"

#include <algorithm>

namespace naksuri {

namespace {

constexpr std::chrono::milliseconds firstRetry{250};
constexpr std::chrono::milliseconds slowestRetry{2000};

} // namespace

std::chrono::milliseconds retryDelay(int failedTries)
{
    if (failedTries <= 0)
        return std::chrono::milliseconds{0};
    // The doubling stops long before it could overflow.
    const int doublings = std::min(failedTries - 1, 8);
    return std::min(firstRetry * (1 << doublings), slowestRetry);
}

} // namespace naksuri
