// SPDX-License-Identifier: MIT
#pragma once

#include "MaskEdit.h"
#include "TAboutBox.h"
#include "TPaaLomake.h"
#include "Timer.h"
#include "Tohjet.h"
#include "WindowFrame.h"
#include "XWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <chrono>

// The program's three windows, created and wired as at start-up (main, help,
// about), with the main window's one-second tick on a clock the test moves:
// tests step a countdown with tick() instead of waiting real seconds.
//
// Header only: the support library does not link the windows.
class ProgramWindows
{
public:
    ProgramWindows()
    {
        main.setHelpWindow(&help);
        help.setAboutBox(about);
        // The program makes these windows' controls when they are first opened;
        // tests look at them before that too.
        help.createControls();
        about.createControls();
        main.Timer1->setClock([this] { return m_now; });
    }
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // Shows the main window as start-up does and waits until the window
    // manager has framed, placed and activated it.
    void showMain()
    {
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTRY_VERIFY_WITH_TIMEOUT(!naksuri::frameMargins(main).isNull(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(XWindow::outerFrame(main).isValid(), 10000);
        // Centred once framed; a move before that would be undone.
        const QRect screen = main.screen()->geometry();
        const QSize outer = XWindow::outerFrame(main).size();
        const QPoint centred(screen.x() + std::max(0, (screen.width() - outer.width()) / 2),
                             screen.y() + std::max(0, (screen.height() - outer.height()) / 2));
        QTRY_COMPARE_WITH_TIMEOUT(XWindow::outerFrame(main).topLeft(), centred, 10000);
    }

    // Drags the shown main window so that its outer frame's top-left corner
    // lies at `frameTopLeft`, and waits until the window manager and the
    // program both have it there.
    void moveMainTo(QPoint frameTopLeft)
    {
        // Asked again until it holds: the centring at the first showing may
        // still be settling, and would undo a single move.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                if (XWindow::outerFrame(main).topLeft() == frameTopLeft)
                    return true;
                naksuri::moveOuterFrameTo(main, frameTopLeft, naksuri::frameMargins(main));
                return false;
            }(),
            10000);
        QTRY_COMPARE(XWindow::outerFrame(main).topLeft(), frameTopLeft);
        QTRY_COMPARE(naksuri::outerGeometry(main, naksuri::frameMargins(main)).topLeft(),
                     frameTopLeft);
    }

    // Moves the clock on; the ticks that fall due run at once, as the event
    // loop would run them.
    void tick(std::chrono::milliseconds by = std::chrono::seconds(1))
    {
        m_now += by;
        main.Timer1->runDueTicks();
    }

    // Moves the clock on and leaves the ticks to the event loop (for a tick
    // that must arrive inside a modal box's own loop).
    void advanceClock(std::chrono::milliseconds by) { m_now += by; }

    naksuri::TPaaLomake main;
    naksuri::Tohjet help{main};
    naksuri::TAboutBox about{main};

private:
    std::chrono::nanoseconds m_now{std::chrono::hours(1)};
};
