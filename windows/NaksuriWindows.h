// SPDX-License-Identifier: MIT
#pragma once

#include "TAboutBox.h"
#include "TPaaLomake.h"
#include "Tohjet.h"
#include "components/Timer.h"

namespace naksuri {

// The program's three windows, created hidden in start-up order (main, help,
// about) and wired to each other: the main window's help button and F1 open the
// help window, whose "Tietoja" button opens the about window. The main window's
// one-second tick runs on `clock`: the boot clock in the program, a clock the
// tests move by hand in theirs.
class NaksuriWindows
{
public:
    explicit NaksuriWindows(Timer::Clock clock);
    NaksuriWindows(const NaksuriWindows&) = delete;
    NaksuriWindows& operator=(const NaksuriWindows&) = delete;

    TPaaLomake PaaLomake;
    Tohjet ohjet{PaaLomake};
    TAboutBox AboutBox{PaaLomake};
};

} // namespace naksuri
