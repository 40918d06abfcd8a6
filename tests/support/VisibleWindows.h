// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QWidget>
#include <algorithm>

// True while any top-level window of the test program is still shown; every
// window test ends with none left behind for the next one.
inline bool anyWindowVisible()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](const QWidget* window) { return window->isVisible(); });
}
