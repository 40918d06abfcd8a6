// SPDX-License-Identifier: MIT
#pragma once

#include "core/CountdownRun.h"
#include "core/Exception.h"
#include "core/FieldText.h"
#include "core/MainWindowOperations.h"
#include "core/NumeroKenttaVirhe.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace naksuri::test {

using Fields = std::array<std::string, 2>;

// The failure a sound device reports when it cannot play.
class PlayFailure : public Exception
{
public:
    using Exception::Exception;
};

// What the user sees of the main window: both fields, which buttons are
// shown, whether the countdown ticks, and where the keyboard focus is.
struct Shown
{
    Fields fields{"00", "00"};
    bool start = true;
    bool stop = false;
    bool sound = true;
    bool timer = false;
    TimeField focus = TimeField::Minutes;

    bool operator==(const Shown&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, TimeField field)
{
    return out << (field == TimeField::Minutes ? "minutes" : "seconds");
}

inline void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << "fields '" << shown.fields[0] << "' '" << shown.fields[1] << "'"
         << (shown.start ? ", start" : "") << (shown.stop ? ", stop" : "")
         << (shown.sound ? ", sound" : "") << (shown.timer ? ", ticking" : ", stopped")
         << ", focus " << shown.focus;
}

// The error box an action asked for: its message, and the field entered
// afresh once it is closed.
struct Box
{
    std::string message;
    std::optional<TimeField> reenterAfter;

    bool operator==(const Box&) const = default;
};

inline void PrintTo(const Box& box, std::ostream* out)
{
    *out << "box '" << box.message << "'";
    if (box.reenterAfter)
        *out << " then re-enter " << *box.reenterAfter;
}

// A main window without widgets. It keeps only what the user would see, plus
// the field last entered afresh (whose whole text is then selected and becomes
// its Esc text) and how often the timer started a fresh period.
class FakeMainWindow : public MainWindowOperations
{
public:
    Shown shown;
    std::optional<TimeField> enteredAfresh;
    int periodStarts = 0;
    int alarms = 0;
    std::optional<std::string> playFailure; // playAlarm() throws this when set

    std::string& field(TimeField which) { return shown.fields[index(which)]; }
    void setFields(std::string minutes, std::string seconds)
    {
        shown.fields = {std::move(minutes), std::move(seconds)};
    }

    std::string fieldText(TimeField which) const override { return shown.fields[index(which)]; }
    void setFieldText(TimeField which, std::string_view text) override
    {
        field(which) = shownFieldText(text);
    }
    void setButtonVisible(Button button, bool visible) override
    {
        bool* flags[] = {&shown.start, &shown.stop, &shown.sound};
        *flags[static_cast<int>(button)] = visible;
    }
    void setTimerEnabled(bool enabled) override
    {
        periodStarts += enabled && !shown.timer;
        shown.timer = enabled;
    }
    bool timerEnabled() const override { return shown.timer; }
    void reenterField(TimeField which) override
    {
        shown.focus = which;
        enteredAfresh = which;
    }
    void focusField(TimeField which) override { shown.focus = which; }
    void playAlarm() override
    {
        ++alarms;
        if (playFailure)
            throw PlayFailure(*playFailure);
    }

private:
    static std::size_t index(TimeField which) { return static_cast<std::size_t>(which); }
};

// Runs an action on the window and gives the box it asked for, if it raised an
// input error, with the field that the error's own step enters afresh once the
// box is closed. That step is tried and then undone, so the window stays as the
// action left it, the box still up. Any other exception escapes and fails the
// test.
inline std::optional<Box> boxOf(FakeMainWindow& window, const std::function<void()>& action)
{
    try {
        action();
    } catch (const NumeroKenttaVirhe& error) {
        Box box{error.message(), std::nullopt};
        if (error.afterBox()) {
            const Shown shown = window.shown;
            const std::optional<TimeField> entered = std::exchange(window.enteredAfresh, {});
            error.afterBox()();
            box.reenterAfter = window.enteredAfresh;
            window.shown = shown;
            window.enteredAfresh = entered;
        }
        return box;
    }
    return std::nullopt;
}

// The texts of the boxes, as the user reads them. Spelled with the UTF-8 bytes
// of "ä" so that no editor can change them; three end in a blank that is shown.
namespace boxText {
inline const std::string MinutesOver59 = "Minuutit eiv\xC3\xA4t saa olla suurempia kuin 59!";
inline const std::string SecondsOver59 = "Sekunnit eiv\xC3\xA4t saa olla suurempia kuin 59!";
inline const std::string BothZeroOnStart = "Minuutit ja sekunnit eiv\xC3\xA4t saa olla nollia! ";
inline const std::string BothZeroOnEnter = "Minuutit ja sekunnit ei saa olla nollia! ";
inline const std::string OnlyWholeNumbers = "Anna vain kokonaislukuja! ";
} // namespace boxText

// A countdown run driving a fake main window.
class RunFixture : public testing::Test
{
protected:
    // Starts from the given field texts.
    void startWith(std::string minutes, std::string seconds)
    {
        window.setFields(std::move(minutes), std::move(seconds));
        run.start();
    }

    // The window as a stopped timer shows the given fields.
    static Shown stopped(Fields fields, TimeField focus = TimeField::Minutes)
    {
        return {std::move(fields), true, false, true, false, focus};
    }
    // The window as a running countdown shows the given fields.
    static Shown running(Fields fields, TimeField focus = TimeField::Minutes)
    {
        return {std::move(fields), false, true, false, true, focus};
    }

    FakeMainWindow window;
    CountdownRun run{window};
};

} // namespace naksuri::test
