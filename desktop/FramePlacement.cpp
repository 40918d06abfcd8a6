// SPDX-License-Identifier: MIT
#include "FramePlacement.h"

#include <utility>

namespace naksuri {

FramePlacement FramePlacement::started()
{
    FramePlacement placement;
    placement.m_phase = Phase::Placing;
    return placement;
}

FramePlacement::Step FramePlacement::next(QPoint target, const Look& look) const
{
    FramePlacement after = *this;
    return after.advance(target, look);
}

FramePlacement::Step FramePlacement::advance(QPoint target, const Look& look)
{
    // A report of a move or resize counts until a look at the framed window
    // has weighed it.
    m_answered = m_answered || look.configured;
    switch (m_phase) {
    case Phase::Idle:
        return wait();
    case Phase::Placed:
        return placeAgainOrKeep(target, look);
    case Phase::Placing:
        return place(target, look);
    }
    return wait();
}

// Placed: the window is the user's now, but for one thing. A window manager
// may give a window its size only after it has been shown, or answer an older
// request of ours late (KWin does both, for a window whose size it had still
// to settle); then the window is placed again, by its new size. The windows
// have a fixed size, so only the window manager or Qt resizes them. Any other
// move is the user's.
FramePlacement::Step FramePlacement::placeAgainOrKeep(QPoint target, const Look& look)
{
    if (look.outer.isNull())
        return release(); // off the screen: whoever brings it back places it
    const QPoint now = look.outer.topLeft();
    const bool lateAnswer = now == m_asked && now != m_placed.topLeft();
    if (look.outer.size() == m_placed.size() && !lateAnswer)
        return now == m_placed.topLeft() ? wait() : release();
    m_phase = Phase::Placing;
    m_requests = 0;
    m_repeats = 0;
    return place(target, look);
}

FramePlacement::Step FramePlacement::place(QPoint target, const Look& look)
{
    if (look.outer.isNull())
        return wait(); // about to be mapped, or minimised: placed once it is on screen
    const QPoint now = look.outer.topLeft();
    if (!look.framed) {
        // Not framed yet: one request with the planned frame, then the
        // frame's appearing brings the next look.
        return m_requests == 0 ? request(target, now) : wait();
    }
    const bool answered = std::exchange(m_answered, false);
    if (now == target || m_requests >= maxRequests)
        return accept(look.outer);
    if (m_requests == 0)
        return request(target, now);
    if (now != m_from) {
        // Moved, but not where asked: the window manager was still taking the
        // window over (placing it, restoring it from its icon) and answered
        // an older request, or its own placement.
        return request(target, now);
    }
    if (answered && m_repeats >= 1) {
        // Asked again from this place, and again left here: the window
        // manager has a rule of its own, and here the window stays.
        return accept(look.outer);
    }
    return answered ? request(target, now) : wait();
}

FramePlacement::Step FramePlacement::request(QPoint target, QPoint from)
{
    m_repeats = m_requests > 0 && from == m_from ? m_repeats + 1 : 0;
    m_from = from;
    m_asked = target;
    ++m_requests;
    return {Action::Request, target, *this};
}

FramePlacement::Step FramePlacement::accept(const QRect& outer)
{
    m_phase = Phase::Placed;
    m_placed = outer;
    return {Action::Accept, {}, *this};
}

FramePlacement::Step FramePlacement::release()
{
    m_phase = Phase::Idle;
    return {Action::Release, {}, *this};
}

FramePlacement::Step FramePlacement::wait()
{
    return {Action::Wait, {}, *this};
}

} // namespace naksuri
