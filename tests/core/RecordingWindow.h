// SPDX-License-Identifier: MIT
#pragma once

#include "CountdownRun.h"
#include "Exception.h"
#include "FieldText.h"
#include "MainWindowOperations.h"
#include "NumeroKenttaVirhe.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace naksuri::test {

// The failure a sound device reports when it cannot play.
class PlayFailure : public Exception
{
public:
    using Exception::Exception;
};

// A main window without widgets: it keeps what the run writes, as a field
// would show it, and logs every operation in the order it came.
class RecordingWindow : public MainWindowOperations
{
public:
    std::array<std::string, 2> fields{"00", "00"};
    bool startVisible = true;
    bool stopVisible = false;
    bool soundVisible = true;
    bool timerOn = false;
    std::optional<std::string> playFailure; // playAlarm() throws this when set
    std::vector<std::string> log;

    std::string& field(TimeField which) { return fields[static_cast<std::size_t>(which)]; }
    void setFields(std::string minutes, std::string seconds)
    {
        fields = {std::move(minutes), std::move(seconds)};
    }
    std::vector<std::string> takeLog() { return std::exchange(log, {}); }

    std::string fieldText(TimeField which) const override
    {
        return fields[static_cast<std::size_t>(which)];
    }
    void setFieldText(TimeField which, std::string_view text) override
    {
        log.push_back("write " + name(which) + " '" + std::string(text) + "'");
        field(which) = shownFieldText(text);
    }
    void setButtonVisible(Button button, bool visible) override
    {
        const char* names[] = {"start", "stop", "sound"};
        log.push_back(std::string(visible ? "show " : "hide ") + names[static_cast<int>(button)]);
        bool* flags[] = {&startVisible, &stopVisible, &soundVisible};
        *flags[static_cast<int>(button)] = visible;
    }
    void setTimerEnabled(bool enabled) override
    {
        log.push_back(enabled ? "timer on" : "timer off");
        timerOn = enabled;
    }
    bool timerEnabled() const override { return timerOn; }
    void reenterField(TimeField which) override { log.push_back("reenter " + name(which)); }
    void focusField(TimeField which) override { log.push_back("focus " + name(which)); }
    void prepareInputError(std::optional<TimeField> reenterAfterBox) override
    {
        log.push_back(reenterAfterBox ? "error box, then reenter " + name(*reenterAfterBox)
                                      : "error box");
    }
    void playAlarm() override
    {
        log.push_back("play");
        if (playFailure)
            throw PlayFailure(*playFailure);
    }

private:
    static std::string name(TimeField which)
    {
        return which == TimeField::Minutes ? "minutes" : "seconds";
    }
};

// The message of the input error that the action raised, or nothing when it
// raised none. Any other exception escapes and fails the test.
inline std::optional<std::string> inputErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const NumeroKenttaVirhe& error) {
        return error.message();
    }
    return std::nullopt;
}

using Log = std::vector<std::string>;

// What every expiry does, in order, with or without the sound.
inline Log expiryLog(bool withSound)
{
    Log log{"timer off"};
    if (withSound)
        log.push_back("play");
    log.insert(log.end(), {"hide stop", "show start", "show sound", "write minutes '00'",
                           "write seconds '00'"});
    return log;
}

// A countdown run driving a recording window.
class RunFixture : public testing::Test
{
protected:
    // Starts from the given field texts and forgets what the start logged.
    void startWith(std::string minutes, std::string seconds)
    {
        window.setFields(std::move(minutes), std::move(seconds));
        run.start();
        window.takeLog();
    }

    RecordingWindow window;
    CountdownRun run{window};
};

} // namespace naksuri::test
