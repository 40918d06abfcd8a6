// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// What a window test leaves when it fails, taken while its windows are still up (call it from
// cleanup(), before the fixture goes): a screenshot of the whole screen, and the windows as the
// window manager and the program have them: every managed window bottom to top with its title,
// whether it is mapped, its place and its _NET_WM_STATE; the active window; the program's active
// window, focus widget and modal widget. The list is also printed with the test's output.
//
// It goes into a folder named after the test function in $NAKSURI_EVIDENCE_DIR, which
// scripts/with-desktop sets and keeps, with the desktop's logs, when its command fails; elsewhere
// into the system's temporary folder. Does nothing while the test has not failed.
void keepFailureEvidence();

// The windows as described above, one per line.
QString describeWindows();
