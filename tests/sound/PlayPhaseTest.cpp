// SPDX-License-Identifier: MIT
// Where a play stands after what happens to it: a play never starts a sound
// over, a failure before the server said it plays leaves the play waiting,
// and one after it breaks the sound off, unless a newer alarm is due, which
// then gets a sound of its own.
#include "sound/PlayPhase.h"

#include <gtest/gtest.h>

using naksuri::nextPhase;
using naksuri::PlayEvent;
using naksuri::PlayPhase;

namespace {

struct Step
{
    PlayPhase from;
    PlayEvent event;
    PlayPhase to;
};

const char* name(PlayPhase phase)
{
    switch (phase) {
    case PlayPhase::Idle:
        return "Idle";
    case PlayPhase::Waiting:
        return "Waiting";
    case PlayPhase::Starting:
        return "Starting";
    case PlayPhase::Playing:
        return "Playing";
    case PlayPhase::PlayingAlarmDue:
        return "PlayingAlarmDue";
    }
    return "?";
}

const char* name(PlayEvent event)
{
    switch (event) {
    case PlayEvent::Play:
        return "Play";
    case PlayEvent::StreamFilled:
        return "StreamFilled";
    case PlayEvent::Started:
        return "Started";
    case PlayEvent::Answered:
        return "Answered";
    case PlayEvent::Ended:
        return "Ended";
    case PlayEvent::StreamLost:
        return "StreamLost";
    case PlayEvent::Hung:
        return "Hung";
    case PlayEvent::NoAnswer:
        return "NoAnswer";
    case PlayEvent::GaveUp:
        return "GaveUp";
    case PlayEvent::Closed:
        return "Closed";
    }
    return "?";
}

using enum PlayPhase;

const Step steps[] = {
    // An alarm from the stream made ready, played to its end.
    {Idle, PlayEvent::Play, Waiting},
    {Waiting, PlayEvent::StreamFilled, Starting},
    {Starting, PlayEvent::Started, Playing},
    {Playing, PlayEvent::Ended, Idle},
    // A play while one is on its way or plays does not start the sound over.
    {Waiting, PlayEvent::Play, Waiting},
    {Starting, PlayEvent::Play, Starting},
    {Playing, PlayEvent::Play, PlayingAlarmDue},
    {PlayingAlarmDue, PlayEvent::Play, PlayingAlarmDue},
    // The server answers after that play: the sound that plays is that alarm.
    {PlayingAlarmDue, PlayEvent::Answered, Playing},
    {PlayingAlarmDue, PlayEvent::Ended, Idle},
    // The server hung or the stream broke while the sound played: quiet...
    {Playing, PlayEvent::Hung, Idle},
    {Playing, PlayEvent::StreamLost, Idle},
    // ...but an alarm due since gets a sound of its own.
    {PlayingAlarmDue, PlayEvent::Hung, Waiting},
    {PlayingAlarmDue, PlayEvent::StreamLost, Waiting},
    {PlayingAlarmDue, PlayEvent::NoAnswer, Idle},
    // Lost before the server said it plays: the alarm has not begun, and waits on.
    {Starting, PlayEvent::StreamLost, Waiting},
    {Waiting, PlayEvent::StreamLost, Waiting},
    // A waiting play ends with the error box.
    {Waiting, PlayEvent::NoAnswer, Idle},
    {Waiting, PlayEvent::GaveUp, Idle},
    {Starting, PlayEvent::NoAnswer, Idle},
    // Late news of a stream already let go changes nothing.
    {Idle, PlayEvent::Started, Idle},
    {Idle, PlayEvent::Ended, Idle},
    {Idle, PlayEvent::StreamLost, Idle},
    {Idle, PlayEvent::Hung, Idle},
    {Idle, PlayEvent::NoAnswer, Idle},
    {Waiting, PlayEvent::Started, Waiting},
    {Waiting, PlayEvent::Ended, Waiting},
    {Playing, PlayEvent::StreamFilled, Playing},
    {Playing, PlayEvent::NoAnswer, Playing},
    // Closing the file ends whatever was going on.
    {Idle, PlayEvent::Closed, Idle},
    {Waiting, PlayEvent::Closed, Idle},
    {Starting, PlayEvent::Closed, Idle},
    {Playing, PlayEvent::Closed, Idle},
    {PlayingAlarmDue, PlayEvent::Closed, Idle},
};

} // namespace

TEST(PlayPhase, EachEventLeadsWhereThePlayStands)
{
    for (const Step& step : steps) {
        EXPECT_STREQ(name(nextPhase(step.from, step.event)), name(step.to))
            << "from " << name(step.from) << " on " << name(step.event);
    }
}

// Only closing the file, the end of the sound, or a play that gives up comes
// back to Idle from a sound that was asked for; nothing comes back to Idle
// from a waiting play that the server may still take.
TEST(PlayPhase, OnlyAnEndOrAGiveUpLeavesAPlay)
{
    const PlayPhase playing[] = {Waiting, Starting, Playing, PlayingAlarmDue};
    for (PlayPhase from : playing) {
        for (PlayEvent event :
             {PlayEvent::Play, PlayEvent::StreamFilled, PlayEvent::Started, PlayEvent::Answered}) {
            EXPECT_NE(nextPhase(from, event), Idle)
                << "from " << name(from) << " on " << name(event);
        }
    }
}
