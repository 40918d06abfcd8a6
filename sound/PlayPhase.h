// SPDX-License-Identifier: MIT
#pragma once

namespace naksuri {

// Where a play of the alarm stands. One phase at a time; the stream, the
// deadline and the hang watch follow from it.
enum class PlayPhase
{
    Idle,     // nothing plays and nothing is on its way
    Waiting,  // a play waits for the server to take the sound (connection or stream)
    Starting, // the stream is uncorked; the server has not yet said it plays
    Playing,  // the server said it plays; a failure now breaks the sound off
    // A play came while the sound played: it counts as that sound once the
    // server answers a question asked after it; if the server hung instead,
    // it gets a sound of its own or the error box.
    PlayingAlarmDue,
};

// What happens to a play.
enum class PlayEvent
{
    Play,         // the alarm is due
    StreamFilled, // the stream made ready holds the sound's start
    Started,      // the server said the uncorked stream plays
    Answered,     // the server answered a question asked after the latest play
    Ended,        // the server has played the last frame
    StreamLost,   // the stream failed, or went with its connection
    Hung,         // the server stopped answering while the sound played
    NoAnswer,     // the answer timeout since the play passed
    GaveUp,       // the server cannot be reached, or refuses the sound
    Closed,       // the file was closed
};

// The phase after event. News that does not concern the phase (late news of
// a stream already let go, say) leaves it as it is.
PlayPhase nextPhase(PlayPhase phase, PlayEvent event);

} // namespace naksuri
