// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace naksuri {

// When to try again to connect, or to make the stream for the next alarm,
// after tries that came to nothing since the connection was last up: at once
// the first time, then ever more rarely, doubling from a quarter of a second,
// up to every two seconds. A server that is back is found within two seconds,
// and one that stays away costs a wake-up every two seconds at most.
std::chrono::milliseconds retryDelay(int failedTries);

} // namespace naksuri
