// SPDX-License-Identifier: MIT
#pragma once

#include "components/MediaPlayer.h"
#include "components/SecondaryWindow.h"
#include "core/CountdownRun.h"
#include "desktop/WindowFrame.h"

#include <QString>

namespace naksuri {

// The one way tests read what the program keeps to itself: the countdown's
// state behind the main window, the sound device's state, whether a window is
// still being placed, and the secondary windows' controls before they are
// first shown. The product classes name it as their friend and carry no
// getters of their own for tests. Header only: nothing of it is in the program.
class TestProbe
{
public:
    // The countdown behind the main window (TPaaLomake; a template so that tests
    // below the windows need not see that class).
    template <typename MainWindow> static const CountdownRun& countdown(const MainWindow& window)
    {
        return window.m_run;
    }

    struct Sound
    {
        bool open = false;
        bool playing = false;
        qint64 position = 0; // frames
        qint64 length = 0;   // frames
        QString lastError;   // why the last play broke off once started
    };
    static Sound sound(const MediaPlayer& player)
    {
        return {player.isOpen(), player.isPlaying(), player.position(), player.length(),
                player.lastError()};
    }

    // Whether the program still asks the window manager for the window's place:
    // a move from outside before then would be undone.
    static bool isBeingPlaced(const QWidget& window) { return placementPending(window); }

    // The program makes these when the window is first placed or shown.
    static void createControls(SecondaryWindow& window) { window.createControls(); }
};

} // namespace naksuri
