// SPDX-License-Identifier: MIT
#pragma once

#include "MainWindowOperations.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace naksuri {

// The timer's behaviour over time: the start action, the one-second tick, the
// stop action and the keys typed into the two time fields. It never reads a
// clock; whoever owns the timer calls tick() once per period.
class CountdownRun
{
public:
    explicit CountdownRun(MainWindowOperations& window);

    // Start action (the start button, Enter in the seconds field). Throws
    // NumeroKenttaVirhe on bad input.
    void start();
    // One period of the running timer.
    void tick();
    // Stop action (the stop button, Esc in the seconds field).
    void stop();

    // A character typed into the minutes or seconds field, before the field
    // itself takes it (Backspace, Enter and Esc as keys:: characters). Throws
    // NumeroKenttaVirhe to keep the character out.
    void minutesKeyPress(char key);
    void secondsKeyPress(char key);

    // Whether a sound was chosen and opened; the expiry plays it only then.
    void setAaniValittu(bool chosen) { m_AaniValittu = chosen; }

private:
    // Tests read the state through it (tests/support/TestProbe.h).
    friend class TestProbe;

    // Ends the action with an input error; its box is shown by whoever runs the
    // action, and the error's own step re-enters the given field afterwards.
    [[noreturn]] void raiseInputError(std::optional<TimeField> reenterAfterBox,
                                      std::string_view message);
    void expire();

    MainWindowOperations& m_window;
    std::int32_t m_Minuutit = 0;
    std::int32_t m_Sekunnit = 0;
    std::string m_AlkuMinuutit;
    std::string m_AlkuSekunnit;
    bool m_AaniValittu = false;
};

} // namespace naksuri
