// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace naksuri {

// Showing or hiding a top-level window only asks the window manager to take it
// over or to let go of it, and it does so some time later: it puts the window
// in its frame and records that in WM_STATE, or takes it out of its frame,
// erases the states the window had with it (stay-on-top, the task-list marks)
// and removes WM_STATE. Asked again before that, as when a window is closed and
// opened at once or on a busy machine, window managers go wrong: a window
// mapped again before it was let go stays off the screen (the map is dropped
// as the window is let go, while the program counts it shown) or is taken over
// again without the states written for the new showing, erased as the old one
// ended; a window hidden before it was taken over is taken over after all.
// So each change waits until the window manager has carried out the one before.
//
// Each waits half a second at most: a window manager that never says what it
// did does not freeze the program. They do nothing off X11, before the native
// window exists, and without a window manager.

// Before showing a hidden window: until no window manager holds it any more.
void awaitWindowManagerRelease(const QWidget& window);

// Before hiding a shown window: until the window manager has taken it over.
void awaitWindowManagerTakeover(const QWidget& window);

} // namespace naksuri
