// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <Qt>
#include <functional>

class QWidget;

namespace naksuri {

// Window places are worked out where the window manager keeps them: in the
// X server's own pixels. On a scaled screen (Qt's scale factor, or the
// Xft.dpi a desktop sets) Qt's device-independent pixels are a rounded
// fraction of those, and the window manager's frame is not scaled at all, so
// a place computed in Qt's pixels lands off by the rounding and by the frame.
// Off X11 the window system's pixels and Qt's are taken to be the same.

// The whole primary screen, in the window system's pixels.
QRect nativeScreenGeometry();

// A length in the 96-dpi pixels the windows are designed in, in the window
// system's pixels on the window's screen.
int nativeLength(const QWidget& window, int designPixels);

// The whole window, frame included, where the window system has it (invalid
// while the window is not shown), and for a minimised window where it stood
// when it was last on the screen: a window placed beside it goes there, as
// beside the shown one.
QRect lastOuterGeometry(const QWidget& window);

// Places a window by its outer frame: `place` gets the outer size and gives
// the frame's top-left corner, both in the window system's pixels. A hidden
// window is placed before it is shown, with the frame of `framedSibling` (a
// shown window of the same kind) as the best guess at its own; a shown one is
// placed again as the window manager frames, maps, moves or resizes it, each
// step as FramePlacement decides (it also knows when to let a window manager's
// rule stand, and when the window is the user's). Nothing polls: it follows
// the window manager's events. A later call replaces an earlier one.
void placeByOuterFrame(QWidget& window, std::function<QPoint(QSize outer)> place,
                       const QWidget* framedSibling = nullptr);

// A small tool window's caption bar: a title and the close box only, no
// minimise or maximise box.
Qt::WindowFlags toolWindowFlags();

} // namespace naksuri
