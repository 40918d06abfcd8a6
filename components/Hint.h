// SPDX-License-Identifier: MIT
#pragma once

class QApplication;
class QString;
class QWidget;

namespace naksuri {

// Hint timings: shown after the mouse rests for the wake-up delay (50 ms when a
// hint is already showing), hidden after 2500 ms or when the mouse leaves.
// Installs the style that carries the delays; call once at start-up.
void installHintTimings(QApplication& app);
// Changes the application-wide wake-up delay (500 ms until changed).
void setHintDelay(int milliseconds);

// Gives a control its hint, and the same text as its accessible name so a
// screen reader announces it. Its window (the one it has now) shows hints also
// while it is not active.
void setHint(QWidget& widget, const QString& text);

} // namespace naksuri
