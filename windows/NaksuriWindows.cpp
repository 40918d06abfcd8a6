// SPDX-License-Identifier: MIT
#include "NaksuriWindows.h"

#include <utility>

namespace naksuri {

// Passes the clock to the main window, then links the three already constructed windows.
NaksuriWindows::NaksuriWindows(Timer::Clock clock) : PaaLomake(std::move(clock))
{
    PaaLomake.setHelpWindow(&ohjet);
    ohjet.setAboutBox(AboutBox);
}

} // namespace naksuri
