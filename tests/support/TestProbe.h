// SPDX-License-Identifier: MIT
#pragma once

#include "core/CountdownRun.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace naksuri {

// The one way tests read what the program keeps to itself: the countdown's
// state, the sound device's state, the secondary windows' controls before they
// are first shown, and the one-second timer's due ticks after a test moved its
// clock. The product classes name it as their friend and carry no getters of
// their own for tests. Header only: nothing of it is in the program. Apart
// from the countdown, each part is a template over the class it reads, so that
// the core's tests include it without any toolkit.
class TestProbe
{
public:
    // The countdown's state: the remaining counts, the field texts as the last
    // start read them, and whether a sound was chosen.
    struct Countdown
    {
        std::int32_t Minuutit = 0;
        std::int32_t Sekunnit = 0;
        std::string AlkuMinuutit;
        std::string AlkuSekunnit;
        bool AaniValittu = false;
    };
    static Countdown countdown(const CountdownRun& run)
    {
        return {run.m_Minuutit, run.m_Sekunnit, run.m_AlkuMinuutit, run.m_AlkuSekunnit,
                run.m_AaniValittu};
    }
    // The countdown behind the main window (TPaaLomake).
    template <typename MainWindow> static Countdown countdown(const MainWindow& window)
    {
        return countdown(window.m_run);
    }

    // The sound device behind a media player (MediaPlayer): SoundDevice::Status,
    // all false and zero while no sound was ever opened.
    template <typename Player> static auto sound(const Player& player)
    {
        using Status = std::remove_cvref_t<decltype(player.m_player->status())>;
        return player.m_player ? player.m_player->status() : Status{};
    }

    // The program makes a secondary window's controls when the window is first
    // placed or shown. Called through the windows' base, SecondaryWindow (the
    // name the window's class knows its base by), which lets the probe in.
    template <typename Window> static void createControls(Window& window)
    {
        static_cast<typename Window::SecondaryWindow&>(window).createControls();
    }

    // Runs the ticks that fell due by the timer's clock, as the event loop does
    // when the timer wakes it.
    template <typename Timer> static void runDueTicks(Timer& timer) { timer.runDueTicks(); }
};

} // namespace naksuri
