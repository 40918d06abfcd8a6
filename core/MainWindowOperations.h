// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace naksuri {

enum class TimeField
{
    Minutes, // MaskEdit1
    Seconds, // MaskEdit2
};

enum class Button
{
    Start, // alkaa
    Stop,  // seis
    Sound, // WavFile
};

// What the countdown needs from the main window. The core reaches widgets only
// through this, so the whole run can be driven and checked without a toolkit.
class MainWindowOperations
{
public:
    virtual ~MainWindowOperations() = default;

    // Exactly two characters; an empty position reads as a space.
    virtual std::string fieldText(TimeField field) const = 0;
    // The field keeps the first two characters and fills missing ones with blanks.
    virtual void setFieldText(TimeField field, std::string_view text) = 0;

    // Takes effect at once; a hidden button can still be clicked by the program.
    virtual void setButtonVisible(Button button, bool visible) = 0;

    // Enabling a disabled timer starts a fresh period; enabling an enabled one
    // changes nothing and its period runs on.
    virtual void setTimerEnabled(bool enabled) = 0;
    virtual bool timerEnabled() const = 0;

    // Focuses the other field first, then the wanted one, so the wanted field is
    // entered afresh: its whole text selected and recorded as its Esc text.
    virtual void reenterField(TimeField field) = 0;
    // Plain focus move, no detour through the other field.
    virtual void focusField(TimeField field) = 0;

    // Starts the chosen alarm sound without holding up the caller, at the
    // latest once the caller's changes to the window are shown. May throw an
    // Exception, or report a failure itself when the start comes later.
    virtual void playAlarm() = 0;
};

} // namespace naksuri
