// SPDX-License-Identifier: MIT
#include "PlayPhase.h"

namespace naksuri {

PlayPhase nextPhase(PlayPhase phase, PlayEvent event)
{
    using enum PlayPhase;
    if (event == PlayEvent::Closed)
        return Idle;
    switch (phase) {
    case Idle:
        return event == PlayEvent::Play ? Waiting : Idle;
    case Waiting:
        switch (event) {
        case PlayEvent::StreamFilled:
            return Starting;
        case PlayEvent::NoAnswer:
        case PlayEvent::GaveUp:
            return Idle;
        default: // a lost stream is made again, within the same deadline
            return Waiting;
        }
    case Starting:
        switch (event) {
        case PlayEvent::Started:
            return Playing;
        case PlayEvent::StreamLost: // before the sound began: the play waits on
            return Waiting;
        case PlayEvent::Ended:
        case PlayEvent::NoAnswer:
        case PlayEvent::GaveUp:
            return Idle;
        default:
            return Starting;
        }
    case Playing:
        switch (event) {
        case PlayEvent::Play:
            return PlayingAlarmDue;
        case PlayEvent::Ended:
        case PlayEvent::StreamLost: // broken off: quiet, and the next play from the start
        case PlayEvent::Hung:
            return Idle;
        default:
            return Playing;
        }
    case PlayingAlarmDue:
        switch (event) {
        case PlayEvent::Answered: // the sound that plays is this alarm's
            return Playing;
        case PlayEvent::StreamLost: // the due alarm gets a sound of its own
        case PlayEvent::Hung:
            return Waiting;
        case PlayEvent::Ended:
        case PlayEvent::NoAnswer:
            return Idle;
        default:
            return PlayingAlarmDue;
        }
    }
    return phase;
}

} // namespace naksuri
