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

    // Shows the box modally and returns once the user has closed it; then runs
    // afterClose (an input error re-enters its field there). Ticks and other
    // timers keep running meanwhile. Stay-on-top windows of the program are
    // lowered while it is open so that they never cover it. A box asked for
    // while another is open waits for it, and takes its own step along.
    static void show(std::string_view message, std::function<void()> afterClose = {});
};

// Runs one event handler: the one path every handler's failure takes. Whatever
// escapes it (our Exception or any std::exception) ends the handler and is
// shown in the error box, and then the Exception's own afterBox() step runs;
// nothing ever crosses a Qt frame. Returns true when the handler ran to its end.
bool runHandler(const std::function<void()>& handler);

} // namespace naksuri
