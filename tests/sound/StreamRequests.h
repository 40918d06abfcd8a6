// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>

// What the sound library asks of the server for its playback streams, as the
// calls leave it for libpulse. The test binary is linked with libpulse's
// stream calls wrapped (-Wl,--wrap), so tests read back the requests
// themselves, which no load on the machine changes, rather than how the
// playing went.
namespace streamrequests {

struct Stream
{
    // The buffer the stream asked for when it was connected.
    std::chrono::microseconds connectTarget{0};
    // How much of the sound was written to it before it was first uncorked.
    std::chrono::microseconds writtenWhileCorked{0};
    bool uncorked = false;
    // The buffer it asked for last once uncorked, if it asked again.
    std::optional<std::chrono::microseconds> playingTarget;
};

// The stream connected last since forget(); all zero while none was.
Stream latest();
// How many streams were connected since forget().
int connected();
void forget();

} // namespace streamrequests
