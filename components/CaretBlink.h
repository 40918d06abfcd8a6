// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

class QApplication;

namespace naksuri {

// The text caret blinks while the user types and goes steady 10 s after the
// last key or click (as GNOME's cursor-blink-timeout does). A blinking caret
// wakes the program twice a second for a repaint; steady, a stopped timer
// costs nothing and a running one wakes only for its tick.
void installCaretBlinkTimeout(QApplication& app,
                              std::chrono::milliseconds steadyAfter = std::chrono::seconds(10));

} // namespace naksuri
