// SPDX-License-Identifier: MIT
#pragma once

#include "TestProbe.h"
#include "XWindow.h"
#include "components/MaskEdit.h"
#include "windows/NaksuriWindows.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <string_view>

// Runs a helper that checks with QVERIFY or QTRY_*, and ends the calling test
// function when a check failed in it, as a check in the test itself would.
#define VERIFY_STEP(...)                                                                           \
    do {                                                                                           \
        __VA_ARGS__;                                                                               \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

// Whether the program is still asking the window manager for a window's place:
// a move of the window before it is done would be undone. The placement under
// way is a child object of the window that says so (desktop/WindowFrame.cpp).
inline bool isBeingPlaced(const QWidget& window)
{
    const auto* placement = window.findChild<QObject*>(QStringLiteral("naksuri-frame-placement"),
                                                       Qt::FindDirectChildrenOnly);
    return placement && placement->property("placing").toBool();
}

// The program's three windows as start-up makes them (NaksuriWindows), with
// the main window's one-second tick on a clock the test moves: tests step a
// countdown with tick() instead of waiting real seconds.
//
// Header only: the support library does not link the windows.
class ProgramWindows
{
    // First: the windows' clock reads it.
    std::chrono::nanoseconds m_now{std::chrono::hours(1)};
    naksuri::NaksuriWindows m_program{[this] { return m_now; }};

public:
    ProgramWindows()
    {
        // The program makes these windows' controls when they are first opened;
        // tests look at them before that too.
        naksuri::TestProbe::createControls(help);
        naksuri::TestProbe::createControls(about);
    }
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // Shows the main window as start-up does and waits until it is active:
    // ready for keys and clicks.
    void showMain()
    {
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
    }

    // Shows the main window and waits until the window manager has framed and
    // centred it, and the program knows where it stands: for tests that move
    // the windows or compare their places.
    void showMainFramed()
    {
        VERIFY_STEP(showMain());
        QTRY_VERIFY_WITH_TIMEOUT(XWindow::outerFrame(main).isValid(), 10000);
        // Centred once framed; a move before that would be undone.
        const QSize screen = XWindow::screenSize();
        const QSize outer = XWindow::outerFrame(main).size();
        const QPoint centred(std::max(0, (screen.width() - outer.width()) / 2),
                             std::max(0, (screen.height() - outer.height()) / 2));
        QTRY_COMPARE_WITH_TIMEOUT(XWindow::outerFrame(main).topLeft(), centred, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!isBeingPlaced(main), 10000);
        VERIFY_STEP(verifyQtAgrees(main));
    }

    // Qt's idea of where a window stands is the X server's, in Qt's own
    // pixels: a stale one would send the window back on its next resize.
    static void verifyQtAgrees(const QWidget& window)
    {
        const qreal ratio = window.devicePixelRatioF();
        const auto client = [&window] {
            return XWindow::outerFrame(window).marginsRemoved(XWindow::frameExtents(window));
        };
        const auto near = [](QPoint a, QPoint b, qreal ratio) {
            return std::abs(a.x() - b.x()) <= ratio && std::abs(a.y() - b.y()) <= ratio;
        };
        QTRY_VERIFY2(near(window.geometry().topLeft() * ratio, client().topLeft(), ratio),
                     qPrintable(QStringLiteral("Qt has the window at %1,%2, the X server at %3,%4")
                                    .arg(window.geometry().x() * ratio)
                                    .arg(window.geometry().y() * ratio)
                                    .arg(client().x())
                                    .arg(client().y())));
    }

    // Checks, right after a hidden window was told to show, that Qt maps it
    // where it is to stand: with its frame's top-left corner at `frameTopLeft`
    // and the frame `extents` from an earlier showing. A window manager may
    // show the window where Qt maps it before it takes Qt's next request, so
    // a plan off by a frame's width would be seen in place and then moved.
    static void verifyMappedInPlace(const QWidget& window, QPoint frameTopLeft, QMargins extents)
    {
        const qreal ratio = window.devicePixelRatioF();
        const QPoint client = frameTopLeft + QPoint(extents.left(), extents.top());
        QCOMPARE(window.geometry().topLeft(),
                 QPoint(qRound(client.x() / ratio), qRound(client.y() / ratio)));
    }

    // Whether a user can minimise the shown help or about window: with its
    // own minimise box, or with the main window's, as KWin, which offers the
    // tool windows none, hides them with their main window.
    bool canMinimise(const QWidget& window) const
    {
        const QString minimise = QStringLiteral("_NET_WM_ACTION_MINIMIZE");
        return XWindow::allowedActions(window).contains(minimise) ||
               XWindow::allowedActions(main).contains(minimise);
    }

    // Minimises the shown help or about window as a user can (canMinimise),
    // and checks that the state the window manager then writes, from its own
    // record of the window, still holds `marks`: a mark the program wrote only
    // after the window manager had taken the window over stands in the
    // property until the window manager's next rewrite, and is gone from task
    // lists' view then.
    void minimiseKeepingMarks(const QWidget& window, const QStringList& marks)
    {
        const bool itself =
            XWindow::allowedActions(window).contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE"));
        XWindow::runTool(QStringLiteral("xdotool"),
                         {QStringLiteral("windowminimize"),
                          QString::number(XWindow::nativeId(itself ? window : main))});
        QTRY_VERIFY(XWindow::netWmState(window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
        const QStringList state = XWindow::netWmState(window);
        for (const QString& mark : marks)
            QVERIFY2(state.contains(mark),
                     qPrintable(QStringLiteral("%1 lost, state: %2").arg(mark, state.join(' '))));
    }

    // Brings the main window back, as its task-list entry does, if it was minimised.
    void restoreMain()
    {
        if (!XWindow::netWmState(main).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")))
            return;
        XWindow::runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"),
                                                     QString::number(XWindow::nativeId(main))});
        QTRY_VERIFY(!XWindow::netWmState(main).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
    }

    // Drags the shown main window so that its outer frame's top-left corner
    // lies at `frameTopLeft`, and waits until the window manager and the
    // program both have it there.
    void moveMainTo(QPoint frameTopLeft)
    {
        // A move while the program still centres the window would be undone.
        QTRY_VERIFY_WITH_TIMEOUT(!isBeingPlaced(main), 10000);
        XWindow::moveOuterFrameTo(main, frameTopLeft);
        QTRY_COMPARE(XWindow::outerFrame(main).topLeft(), frameTopLeft);
        VERIFY_STEP(verifyQtAgrees(main));
    }

    // Waits until the opened help window stands above the main window as the
    // window manager frames it, and the program has stopped placing it (it
    // keeps placing until it has seen the frame in place, so a drag of either
    // window before that would be followed).
    void waitForHelpPlaced()
    {
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QTRY_COMPARE(XWindow::outerFrame(help), helpFrameAbove(XWindow::outerFrame(main)));
        QTRY_VERIFY(!isBeingPlaced(help));
    }

    // The outer frame the help window gets above a main window framed as `mainFrame`.
    QRect helpFrameAbove(const QRect& mainFrame) const
    {
        const QSize size = XWindow::outerFrame(help).size();
        const int gap = qRound(4 * help.devicePixelRatioF());
        return QRect(QPoint(mainFrame.left(), mainFrame.top() - size.height() - gap), size);
    }

    // The time fields' texts.
    QString minutes() const { return QString::fromStdString(main.MaskEdit1->fieldText()); }
    QString seconds() const { return QString::fromStdString(main.MaskEdit2->fieldText()); }

    // Writes the time fields as the program would and clicks the start button.
    void start(std::string_view minutes, std::string_view seconds)
    {
        main.MaskEdit1->setFieldText(minutes);
        main.MaskEdit2->setFieldText(seconds);
        main.alkaa->click();
    }

    // Moves the clock on; the ticks that fall due run at once, as the event
    // loop would run them, and so do the calls they queue on the main window
    // (an expiry starts its sound that way).
    void tick(std::chrono::milliseconds by = std::chrono::seconds(1))
    {
        m_now += by;
        naksuri::TestProbe::runDueTicks(*main.Timer1);
        QCoreApplication::sendPostedEvents(&main, QEvent::MetaCall);
    }

    // Moves the clock on and leaves the ticks to the event loop (for a tick
    // that must arrive inside a modal box's own loop).
    void advanceClock(std::chrono::milliseconds by) { m_now += by; }

    naksuri::TPaaLomake& main = m_program.PaaLomake;
    naksuri::Tohjet& help = m_program.ohjet;
    naksuri::TAboutBox& about = m_program.AboutBox;
};
