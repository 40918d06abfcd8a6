// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

// What the X server and the window manager record for a top-level window, read from outside the
// program with xprop: what a pager, a taskbar or a screen reader sees.
namespace XWindow {

// The X window that the X server shows for the window now. Every helper here reads that one:
// should the window system ever have re-created it behind the widget's back, QWidget::winId()
// would still name the old one.
WId nativeId(const QWidget& window);

// The atoms in _NET_WM_STATE (e.g. "_NET_WM_STATE_ABOVE"); empty when the property is unset.
QStringList netWmState(const QWidget& window);
bool isAbove(const QWidget& window);
// The UTF-8 title in _NET_WM_NAME.
QString netWmName(const QWidget& window);

// Asks the window manager to move a shown window's frame so that its top-left
// corner lies at `frameTopLeft`, as a program moving its window would;
// stacking and activation stay as they are.
void moveOuterFrameTo(const QWidget& window, QPoint frameTopLeft);

// A tool that has not finished by then has hung: even on a machine busy with
// other work, xprop and xdotool finish in a few seconds.
constexpr int toolTimeoutMs = 30'000;
// Runs a command-line tool and returns what it printed. A tool that does not
// finish in time is killed and fails the running test, saying so.
QString runTool(const QString& program, const QStringList& arguments,
                int timeoutMs = toolTimeoutMs);
// The whole window, frame and caption bar included, as the X server and the
// window manager have it; invalid until the window is mapped and framed.
QRect outerFrame(const QWidget& window);
// The frame extents the window manager reports (_NET_FRAME_EXTENTS); null when unset.
QMargins frameExtents(const QWidget& window);
// The whole screen as the X server has it, in its own pixels.
QSize screenSize();
// The actions the window manager offers for the window (_NET_WM_ALLOWED_ACTIONS).
QStringList allowedActions(const QWidget& window);
// The managed windows, bottom to top, as the window manager stacks them.
QList<WId> stackingOrder();
bool stackedAbove(const QWidget& upper, const QWidget& lower);
WId activeXWindow();
// Presses keys through the X server, so that the window manager's own bindings
// (Alt+F4) see them.
void xKeys(const QString& keys);
// Asks the window manager to close the window, as a task list's "Close" does
// (_NET_CLOSE_WINDOW); it works also on a minimised window, which takes no keys.
void askToClose(const QWidget& window);
// Types text through the X server, into whichever window has the keyboard.
void xType(const QString& text);

} // namespace XWindow
