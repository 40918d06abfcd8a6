// SPDX-License-Identifier: MIT
// When the player looks again for a server that went away.
#include "sound/RetrySchedule.h"

#include <gtest/gtest.h>

using naksuri::retryDelay;
using namespace std::chrono_literals;

TEST(RetrySchedule, AtOnceThenDoublingUpToEveryTwoSeconds)
{
    const struct
    {
        int failedTries;
        std::chrono::milliseconds delay;
    } cases[] = {
        {0, 0ms},    {1, 250ms},  {2, 500ms},   {3, 1000ms},
        {4, 2000ms}, {5, 2000ms}, {10, 2000ms}, {1000000, 2000ms}, // no overflow, however many
        {-1, 0ms},
    };
    for (const auto& c : cases)
        EXPECT_EQ(retryDelay(c.failedTries), c.delay) << c.failedTries << " failed tries";
}
