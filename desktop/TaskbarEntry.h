// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace naksuri {

// Marks a top-level window skip-taskbar and skip-pager, so that task lists and
// pagers show only the main window's entry. Qt has no flag for it on X11, and
// window managers differ: some leave tool windows out by themselves, others
// list every window. Call it whenever the window is about to be mapped (as
// from showEvent): window managers drop the state of a withdrawn window.
// Does nothing off X11 or before the native window exists.
void leaveOutOfTaskbar(QWidget& window);

} // namespace naksuri
