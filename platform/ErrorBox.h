// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>
#include <string_view>

class QWidget;

namespace naksuri {

// The modal box in which every failure that escapes an event handler is shown:
// captioned with the application title, a stop icon and one OK button.
class ErrorBox
{
public:
    // The box's text for a message: a "." is appended when the message is not
    // empty and its last byte sorts after "." (letters, digits, "/" and up).
    static QString textFor(std::string_view message);

    // Shows the box modally and returns once the user has closed it. Ticks and
    // other timers keep running meanwhile. Stay-on-top windows of the program
    // are lowered while it is open so that they never cover it. Afterwards the
    // step armed with afterNextBox() runs, once.
    static void show(std::string_view message);

    // Arms a step to run once right after the next box is closed (used to
    // regain stay-on-top and re-enter a field after an input error).
    static void afterNextBox(std::function<void()> step);
};

// Runs one event handler. Whatever escapes it (our Exception or any
// std::exception) ends the handler and is shown in the error box; nothing ever
// crosses a Qt frame. Returns true when the handler ran to its end.
bool runHandler(const std::function<void()>& handler);

} // namespace naksuri
