// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <Qt>
#include <functional>

class QWidget;

namespace naksuri {

// The window manager's frame around a top-level window: caption bar and
// borders. Read from what the window manager publishes for the window on X11
// (Qt's own idea of the frame can stay empty when it looked too early); falls
// back to Qt's frame geometry elsewhere. Null while the window has no frame.
QMargins frameMargins(const QWidget& window);

// The frame to plan with for a window that may not be framed yet (hidden or
// never shown): its own when it has one, else that of an already framed window
// of the same kind.
QMargins plannedFrameMargins(const QWidget& window, const QWidget& framedSibling);

// The whole window, frame included, in screen coordinates.
QRect outerGeometry(const QWidget& window, QMargins frame);

// Puts the frame's top-left corner at a screen position. Sets the client
// rectangle directly, which works alike for hidden, never-shown and visible
// windows and leaves stacking order and activation alone.
void moveOuterFrameTo(QWidget& window, QPoint frameTopLeft, QMargins frame);

// Places a just-shown window by its outer frame: now, and again as soon as the
// window manager has framed it (until then the frame is unknown), until it
// stands there. `place` gets the outer size and gives the frame's top-left
// corner.
void placeByOuterFrame(QWidget& window, std::function<QPoint(QSize outer)> place);

// Places a window by its outer frame: now with `plannedFrame` (for a window
// that is not framed yet, as before it is shown), and once more by its own
// frame as soon as it is shown and the window manager has framed it, until
// it stands there: window managers give windows of different kinds title bars
// of different heights.
// `place` gets the outer size and gives the frame's top-left corner. A later
// call replaces an earlier one that is still waiting for the frame.
void placeByOwnFrame(QWidget& window, QMargins plannedFrame,
                     std::function<QPoint(QSize outer)> place);

// A small tool window's caption bar: a title and the close box only, no
// minimise or maximise box.
Qt::WindowFlags toolWindowFlags();

} // namespace naksuri
