// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>

namespace naksuri {

// How one window's frame is brought to its place, decided one look at the
// window at a time: from where the frame should stand, what the window manager
// has made of the window and what was already asked, the next step is to
// wait, to ask for the place (again), to accept where the frame stands, or to
// let the window go. No toolkit and no window system: whoever drives it looks
// at the window, hands over what it saw and carries out the step.
//
// Window managers do not simply obey a request for a place:
// - openbox keeps at least a tenth of every window a program places on the
//   screen; KWin and mutter keep them wholly on it. There the frame stays
//   where the window manager put it, once it has answered the same way to
//   requests from that place (KWin answers some requests at once without a
//   move and carries them out later, so one such answer is not enough).
// - KWin answers some requests late, after it has been asked again.
// - KWin makes a framed window's client no lower than its frame's borders
//   and gives that height only once the window is shown, and Qt rounds
//   scaled sizes either way: a place worked out from the size asked for is
//   then wrong by the difference, so a window resized after it was placed
//   is placed again by its new size.
// - Once placed, a move alone is the user's: the window is theirs from then on.
class FramePlacement
{
public:
    enum class Phase
    {
        Idle,    // nothing to do: never started, given up to the user, or hidden
        Placing, // asking until the frame stands at its place
        Placed,  // in place; placed again should the window be resized
    };

    // What the window manager has made of the window, in the window system's
    // pixels.
    struct Look
    {
        // The frame's outer rectangle (the client's grown by the frame); null
        // while the window is not on the screen.
        QRect outer;
        // Whether the frame is known: the window manager has framed the window
        // (or there is none). Until then `outer` holds a planned frame.
        bool framed = false;
        // Whether the window manager has reported the window moved or resized
        // since the last look.
        bool configured = false;
    };

    enum class Action
    {
        Wait,    // nothing to do until the window manager's next event
        Request, // ask for the frame's top-left corner at `to`
        Accept,  // the placement ends where the frame stands
        Release, // the user has taken the window over
    };

    struct Step;

    // A placement that has just been started: nothing asked yet.
    static FramePlacement started();

    Phase phase() const { return m_phase; }

    // The next step, for a frame that should stand with its top-left corner at
    // `target`. Pure: the placement itself is unchanged; the step carries the
    // placement that follows it.
    Step next(QPoint target, const Look& look) const;

    // A placement does not go on for ever should a window manager keep moving
    // the window elsewhere without ever answering the same way twice.
    static constexpr int maxRequests = 8;

private:
    // The steps work on a copy, which each hands on as the step's placement.
    Step advance(QPoint target, const Look& look);
    Step placeAgainOrKeep(QPoint target, const Look& look);
    Step place(QPoint target, const Look& look);
    Step request(QPoint target, QPoint from);
    Step accept(const QRect& outer);
    Step release();
    Step wait();

    Phase m_phase = Phase::Idle;
    int m_requests = 0;
    int m_repeats = 0;       // requests in a row made from the same place
    bool m_answered = false; // reported moved or resized since the last framed look
    QPoint m_from;           // where the frame stood when last asked
    QPoint m_asked;          // where it was last asked to go
    QRect m_placed;          // where the placement ended
};

struct FramePlacement::Step
{
    Action action = Action::Wait;
    QPoint to; // for Request: the frame's top-left corner asked for
    FramePlacement placement;
};

} // namespace naksuri
