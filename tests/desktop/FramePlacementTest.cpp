// SPDX-License-Identifier: MIT
#include "desktop/FramePlacement.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using naksuri::FramePlacement;
using Action = FramePlacement::Action;
using Phase = FramePlacement::Phase;

void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << "(" << point.x() << ", " << point.y() << ")";
}

namespace {

constexpr QSize Screen(1280, 1024);

// What a window manager does with a request for a place: where it puts the
// frame, and whether it reports first and moves later.
struct WindowManager
{
    // By default where it was asked to.
    std::function<QPoint(QPoint asked, QSize outer)> where = [](QPoint asked, QSize) {
        return asked;
    };
    // KWin answers some requests at once without a move and carries them out
    // only later, once the program has gone quiet.
    bool reportsBeforeMoving = false;
    // The window is mapped before the window manager has framed it.
    bool framesLate = false;
};

// openbox: at least a tenth of a window a program places stays on the screen.
QPoint keepsATenthOnScreen(QPoint asked, QSize outer)
{
    const auto clamp = [](int at, int length, int screen) {
        return std::clamp(at, -(length - length / 10), screen - length / 10);
    };
    return {clamp(asked.x(), outer.width(), Screen.width()),
            clamp(asked.y(), outer.height(), Screen.height())};
}

// KWin and mutter: the whole window stays on the screen.
QPoint keepsWhollyOnScreen(QPoint asked, QSize outer)
{
    return {std::clamp(asked.x(), 0, Screen.width() - outer.width()),
            std::clamp(asked.y(), 0, Screen.height() - outer.height())};
}

// A window manager that never puts the window where asked, nor twice at the
// same place.
std::function<QPoint(QPoint, QSize)> wanders()
{
    return [wanderedBy = 0](QPoint asked, QSize) mutable {
        wanderedBy += 10;
        return asked + QPoint(wanderedBy, 0);
    };
}

// A window manager still taking the window over: it leaves the window where it
// mapped it (at the screen's corner) at the first request, puts it at a place
// of its own at the second, and obeys only from then on.
std::function<QPoint(QPoint, QSize)> placesItselfFirst(QPoint own)
{
    return [requests = 0, own](QPoint asked, QSize) mutable {
        ++requests;
        return requests == 1 ? QPoint(0, 0) : requests == 2 ? own : asked;
    };
}

// Something that happens to the placed window from outside the placement.
struct Change
{
    std::optional<QSize> resizedTo; // by the window manager or Qt
    std::optional<QPoint> movedTo;  // by the user
};

Change resized(int width, int height)
{
    return {QSize(width, height), std::nullopt};
}

Change movedTo(int left, int top)
{
    return {std::nullopt, QPoint(left, top)};
}

// A window on a desktop, reporting to its placement as the window manager's
// events would: every event is a look at the window, and what the placement
// asks for becomes the window manager's next events.
class Desktop
{
public:
    Desktop(const WindowManager& manager, QRect mapped, std::function<QPoint(QSize)> target)
        : m_manager(manager), m_outer(mapped), m_target(std::move(target)),
          m_framed(!manager.framesLate)
    {
        m_events.push_back({mapped, false}); // mapped
    }

    // Hands every event to the placement until the window manager is quiet.
    void runUntilQuiet()
    {
        for (int events = 0; events < 100; ++events) {
            if (m_events.empty() && !m_framed) {
                m_framed = true; // the frame extents appear
                m_events.push_back({m_outer, false});
            }
            if (m_events.empty() && !m_later.empty()) {
                m_events.push_back(m_later.front());
                m_later.pop_front();
            }
            if (m_events.empty())
                return;
            const Event event = m_events.front();
            m_events.pop_front();
            m_outer = event.outer;
            look(event.configured);
        }
        ADD_FAILURE() << "the placement never went quiet";
    }

    void apply(const Change& change)
    {
        QRect changed = m_outer;
        if (change.resizedTo)
            changed.setSize(*change.resizedTo);
        if (change.movedTo)
            changed.moveTopLeft(*change.movedTo);
        m_events.push_back({changed, true});
    }

    QPoint topLeft() const { return m_outer.topLeft(); }
    int requests() const { return m_requests; }
    Phase phase() const { return m_placement.phase(); }

private:
    struct Event
    {
        QRect outer;
        bool configured; // reported as moved or resized
    };

    void look(bool configured)
    {
        const FramePlacement::Step step =
            m_placement.next(m_target(m_outer.size()), {m_outer, m_framed, configured});
        m_placement = step.placement;
        if (step.action != Action::Request)
            return;
        ++m_requests;
        const QRect moved(m_manager.where(step.to, m_outer.size()), m_outer.size());
        if (m_manager.reportsBeforeMoving) {
            m_events.push_back({m_outer, true});
            m_later.push_back({moved, true});
        } else {
            // Also when it stays: a window manager that leaves a window where
            // it is reports so.
            m_events.push_back({moved, true});
        }
    }

    WindowManager m_manager;
    QRect m_outer;
    std::function<QPoint(QSize)> m_target;
    bool m_framed;
    FramePlacement m_placement = FramePlacement::started();
    std::deque<Event> m_events;
    std::deque<Event> m_later; // delivered once the placement is quiet
    int m_requests = 0;
};

// Frame places of the program's windows, worked out from the frame's size.
std::function<QPoint(QSize)> centred()
{
    return [](QSize outer) {
        return QPoint((Screen.width() - outer.width()) / 2, (Screen.height() - outer.height()) / 2);
    };
}

std::function<QPoint(QSize)> above(QRect mainFrame)
{
    return [mainFrame](QSize outer) {
        return QPoint(mainFrame.left(), mainFrame.top() - outer.height() - 4);
    };
}

std::function<QPoint(QSize)> below(QRect mainFrame)
{
    return [mainFrame](QSize) { return QPoint(mainFrame.left(), mainFrame.bottom() + 1 + 4); };
}

struct Row
{
    const char* behaviour;
    WindowManager manager = {};
    QRect mapped = {}; // where the window manager first shows the frame
    std::function<QPoint(QSize)> target = {};
    std::vector<Change> changes = {}; // after the placement has gone quiet, one by one
    // Once all is quiet: where the frame stands, how often the placement
    // asked, and whether it still follows the window.
    QPoint standsAt = {};
    int requests = 0;
    Phase phase = Phase::Idle;
};

// Names the row in test names and failure messages.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.behaviour;
}

class FramePlacementTest : public testing::TestWithParam<Row>
{
};

TEST_P(FramePlacementTest, EndsWhereTheWindowManagerLetsTheFrameStand)
{
    const Row& row = GetParam();
    Desktop desktop(row.manager, row.mapped, row.target);
    desktop.runUntilQuiet();
    for (const Change& change : row.changes) {
        desktop.apply(change);
        desktop.runUntilQuiet();
    }

    EXPECT_EQ(desktop.topLeft(), row.standsAt);
    EXPECT_EQ(desktop.requests(), row.requests);
    EXPECT_EQ(desktop.phase(), row.phase);
}

const QRect MainAtTheTop(582, 0, 115, 42);
const QRect MainInTheMiddle(582, 491, 115, 42);

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, FramePlacementTest,
    testing::Values(
        Row{.behaviour = "anObedientWindowManagerTakesOneRequest",
            .mapped = {10, 10, 175, 157},
            .target = above(MainInTheMiddle),
            .standsAt = {582, 330},
            .requests = 1,
            .phase = Phase::Placed},
        Row{.behaviour = "aWindowNotFramedYetIsAskedOnceThenPlacedByItsFrame",
            .manager = {.framesLate = true},
            .mapped = {10, 10, 175, 157},
            .target = above(MainInTheMiddle),
            .standsAt = {582, 330},
            .requests = 1,
            .phase = Phase::Placed},
        Row{.behaviour = "openboxKeepsATenthOfAWindowOnTheScreenAndThereItStays",
            .manager = {.where = keepsATenthOnScreen},
            .mapped = {0, 0, 175, 157},
            .target = above(MainAtTheTop),
            .standsAt = {582, -142},
            .requests = 3,
            .phase = Phase::Placed},
        Row{.behaviour = "kwinAndMutterKeepAWindowWhollyOnTheScreenAndThereItStays",
            .manager = {.where = keepsWhollyOnScreen},
            .mapped = {0, 0, 600, 487},
            .target = below({340, 512, 230, 44}),
            .standsAt = {340, 537},
            .requests = 3,
            .phase = Phase::Placed},
        Row{.behaviour = "aWindowManagerPlacingTheWindowItselfIsAskedAgainFromItsPlace",
            .manager = {.where = placesItselfFirst({300, 300})},
            .mapped = {0, 0, 175, 157},
            .target = above(MainInTheMiddle),
            .standsAt = {582, 330},
            .requests = 3,
            .phase = Phase::Placed},
        Row{.behaviour = "aLateAnswerToAnEarlierRequestIsFollowedNotTakenForTheUsers",
            .manager = {.reportsBeforeMoving = true},
            .mapped = {0, 0, 175, 157},
            .target = above(MainInTheMiddle),
            .standsAt = {582, 330},
            .requests = 2,
            .phase = Phase::Placed},
        Row{.behaviour = "kwinGivesAFrameHighClientItsHeightOnceShownAndItIsCentredAgain",
            .mapped = {0, 0, 115, 62},
            .target = centred(),
            .changes = {resized(115, 83)},
            .standsAt = {582, 470},
            .requests = 2,
            .phase = Phase::Placed},
        Row{.behaviour = "aLateAnswerThenAResizeIsPlacedAgainByTheNewSize",
            .manager = {.reportsBeforeMoving = true},
            .mapped = {0, 0, 115, 62},
            .target = centred(),
            .changes = {resized(115, 83)},
            .standsAt = {582, 470},
            .requests = 4,
            .phase = Phase::Placed},
        Row{.behaviour = "qtRoundsAScaledSizeAPixelUpAndItIsCentredAgain",
            .mapped = {0, 0, 170, 72},
            .target = centred(),
            .changes = {resized(171, 72)},
            .standsAt = {554, 476},
            .requests = 2,
            .phase = Phase::Placed},
        Row{.behaviour = "aMoveAloneIsTheUsersAndNothingAfterItIsFollowed",
            .mapped = {0, 0, 115, 62},
            .target = centred(),
            .changes = {movedTo(40, 40), resized(115, 83)},
            .standsAt = {40, 40},
            .requests = 1,
            .phase = Phase::Idle},
        Row{.behaviour = "aRestlessWindowManagerIsLeftAfterTheLastRequest",
            .manager = {.where = wanders()},
            .mapped = {0, 0, 175, 157},
            .target = above(MainInTheMiddle),
            .standsAt = {582 + 10 * FramePlacement::maxRequests, 330},
            .requests = FramePlacement::maxRequests,
            .phase = Phase::Placed}),
    // ctest and gtest list each row by its behaviour, not by its index.
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.behaviour); });

TEST(FramePlacementOffScreen, WaitsForTheWindowAndLetsAHiddenPlacedOneGo)
{
    const FramePlacement::Look offScreen{QRect(), true, false};
    const FramePlacement::Step waiting = FramePlacement::started().next({5, 5}, offScreen);
    EXPECT_EQ(waiting.action, Action::Wait);
    EXPECT_EQ(waiting.placement.phase(), Phase::Placing);

    const FramePlacement::Look there{QRect(5, 5, 100, 50), true, true};
    const FramePlacement::Step placed = waiting.placement.next({5, 5}, there);
    EXPECT_EQ(placed.action, Action::Accept);
    const FramePlacement::Step gone = placed.placement.next({5, 5}, offScreen);
    EXPECT_EQ(gone.action, Action::Release);
    EXPECT_EQ(gone.placement.phase(), Phase::Idle);
}

} // namespace
