// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

// What the X server and the window manager record for a top-level window, read from outside the
// program with xprop: what a pager, a taskbar or a screen reader sees.
namespace XWindow {

// The atoms in _NET_WM_STATE (e.g. "_NET_WM_STATE_ABOVE"); empty when the property is unset.
QStringList netWmState(const QWidget& window);
bool isAbove(const QWidget& window);
// The UTF-8 title in _NET_WM_NAME.
QString netWmName(const QWidget& window);

} // namespace XWindow
