// SPDX-License-Identifier: MIT
#include "RecordingWindow.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace naksuri;
using namespace naksuri::test;

namespace {

using CountdownRunTest = RunFixture;

const Log runningStart{"hide start", "hide sound", "show stop", "timer on"};

TEST_F(CountdownRunTest, startNormalisesBothFieldsThenShowsRunningButtonsAndEnablesTimer)
{
    window.setFields("5 ", "  ");
    run.start();

    Log expected{"write minutes '05'", "write seconds '00'"};
    expected.insert(expected.end(), runningStart.begin(), runningStart.end());
    EXPECT_EQ(window.log, expected);
    EXPECT_EQ(run.Minuutit(), 5);
    EXPECT_EQ(run.Sekunnit(), 0);
    EXPECT_EQ(run.AlkuMinuutit(), "5 ");
    EXPECT_EQ(run.AlkuSekunnit(), "  ");
}

TEST_F(CountdownRunTest, stopPutsBackTheTextsAsReadAndReentersMinutes)
{
    startWith("5 ", "  ");
    run.tick();
    window.takeLog();

    run.stop();

    EXPECT_EQ(window.log, (Log{"timer off", "hide stop", "show start", "show sound",
                               "write minutes '5 '", "write seconds '  '", "reenter minutes"}));
    EXPECT_EQ(window.fields, (std::array<std::string, 2>{"5 ", "  "}));
}

TEST_F(CountdownRunTest, stopBeforeAnyStartBlanksBothFields)
{
    run.stop();

    EXPECT_EQ(window.log, (Log{"timer off", "hide stop", "show start", "show sound",
                               "write minutes ''", "write seconds ''", "reenter minutes"}));
    EXPECT_EQ(window.fields, (std::array<std::string, 2>{"  ", "  "}));
}

struct StartErrorRow
{
    std::string name;
    std::string minutesText;
    std::string secondsText;
    std::string_view message;
    Log log;
    // What stays assigned and shown after the error.
    std::int32_t minuutit;
    std::int32_t sekunnit;
    std::string alkuMinuutit;
    std::string alkuSekunnit;
    std::array<std::string, 2> fields;
};

// Names the row in test names and failure messages.
void PrintTo(const StartErrorRow& row, std::ostream* out)
{
    *out << row.name;
}

class StartErrorTest : public testing::TestWithParam<StartErrorRow>
{
};

TEST_P(StartErrorTest, endsStartAndKeepsWhatWasAssigned)
{
    const StartErrorRow& row = GetParam();
    RecordingWindow window;
    CountdownRun run{window};
    window.setFields(row.minutesText, row.secondsText);

    EXPECT_EQ(inputErrorOf([&] { run.start(); }), std::string(row.message));

    // The error box step comes last and nothing touches timer or buttons.
    EXPECT_EQ(window.log, row.log);
    EXPECT_EQ(run.Minuutit(), row.minuutit);
    EXPECT_EQ(run.Sekunnit(), row.sekunnit);
    EXPECT_EQ(run.AlkuMinuutit(), row.alkuMinuutit);
    EXPECT_EQ(run.AlkuSekunnit(), row.alkuSekunnit);
    EXPECT_EQ(window.fields, row.fields);
}

INSTANTIATE_TEST_SUITE_P(
    Start, StartErrorTest,
    testing::Values(
        StartErrorRow{"minutesOver59LeavesSecondsSideUntouched",
                      "75",
                      "30",
                      messages::MinutesOver59,
                      {"error box, then reenter minutes"},
                      75,
                      0,
                      "75",
                      "",
                      {"75", "30"}},
        StartErrorRow{"secondsOver59AfterMinutesSideIsDone",
                      "3 ",
                      "75",
                      messages::SecondsOver59,
                      {"write minutes '03'", "error box, then reenter seconds"},
                      3,
                      75,
                      "3 ",
                      "75",
                      {"03", "75"}},
        StartErrorRow{"bothZeroReentersMinutesBeforeTheBox",
                      "00",
                      "  ",
                      messages::BothZeroOnStart,
                      {"write minutes '00'", "write seconds '00'", "reenter minutes", "error box"},
                      0,
                      0,
                      "00",
                      "  ",
                      {"00", "00"}},
        StartErrorRow{"unparsableTextsReadAsZero",
                      "-7",
                      "+-",
                      messages::BothZeroOnStart,
                      {"write minutes '00'", "write seconds '00'", "reenter minutes", "error box"},
                      0,
                      0,
                      "-7",
                      "+-",
                      {"00", "00"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(CountdownRunTest, startWhileRunningRereadsTheRunningTime)
{
    startWith("02", "31");
    run.tick();
    window.takeLog();

    run.start();

    Log expected{"write minutes '02'", "write seconds '30'"};
    expected.insert(expected.end(), runningStart.begin(), runningStart.end());
    EXPECT_EQ(window.log, expected);
    EXPECT_EQ(run.AlkuMinuutit(), "02");
    EXPECT_EQ(run.AlkuSekunnit(), "30");
    run.stop();
    EXPECT_EQ(window.fields, (std::array<std::string, 2>{"02", "30"}));
}

TEST_F(CountdownRunTest, failedStartWhileRunningCountsOnWithTheNewMinutes)
{
    startWith("05", "30");
    run.tick();
    window.field(TimeField::Minutes) = "75";

    EXPECT_EQ(inputErrorOf([&] { run.start(); }), std::string(messages::MinutesOver59));
    EXPECT_TRUE(window.timerOn);
    run.tick();

    EXPECT_EQ(window.fields, (std::array<std::string, 2>{"75", "28"}));
}

TEST_F(CountdownRunTest, tickBelowZeroSecondsBorrowsAMinute)
{
    startWith("01", "00");

    run.tick();

    EXPECT_EQ(window.log, (Log{"write minutes '00'", "write seconds '59'"}));
    EXPECT_EQ(run.Minuutit(), 0);
    EXPECT_EQ(run.Sekunnit(), 59);
    EXPECT_TRUE(window.timerOn);
}

TEST_F(CountdownRunTest, expiryStopsTimerPlaysOnlyAChosenSoundAndRestoresButtons)
{
    for (const bool soundChosen : {false, true}) {
        SCOPED_TRACE(soundChosen ? "sound chosen" : "no sound chosen");
        run.setAaniValittu(soundChosen);
        startWith("00", "01");

        run.tick();

        EXPECT_EQ(window.takeLog(), expiryLog(soundChosen));
        EXPECT_EQ(window.fields, (std::array<std::string, 2>{"00", "00"}));
    }
}

TEST_F(CountdownRunTest, zeroCountsLeftByAFailedStartExpireOnTheNextTick)
{
    run.setAaniValittu(true);
    startWith("00", "05");
    run.tick();
    window.setFields("00", "  ");
    EXPECT_EQ(inputErrorOf([&] { run.start(); }), std::string(messages::BothZeroOnStart));
    window.takeLog();

    run.tick();

    EXPECT_EQ(window.log, expiryLog(true));
    EXPECT_EQ(run.Minuutit(), 0);
    EXPECT_EQ(run.Sekunnit(), 0);
}

TEST_F(CountdownRunTest, enterWithZeroMinutesAtAWholeMinuteExpiresOnTheNextTick)
{
    startWith("01", "01");
    run.tick(); // 1:00
    window.field(TimeField::Minutes) = "00";
    run.minutesKeyPress(CountdownRun::Enter);
    window.takeLog();

    run.tick();

    EXPECT_EQ(window.log, expiryLog(false));
    EXPECT_EQ(run.Sekunnit(), 0);
    EXPECT_EQ(window.fields, (std::array<std::string, 2>{"00", "00"}));
}

TEST_F(CountdownRunTest, failingAlarmStillRestoresTheWindowThenPassesTheFailureOn)
{
    window.playFailure = "device gone";
    run.setAaniValittu(true);
    startWith("00", "01");

    try {
        run.tick();
        ADD_FAILURE() << "the play failure was swallowed";
    } catch (const PlayFailure& failure) {
        EXPECT_EQ(failure.message(), "device gone");
    }

    EXPECT_EQ(window.log, expiryLog(true));
    EXPECT_FALSE(window.stopVisible);
    EXPECT_TRUE(window.startVisible);
    EXPECT_TRUE(window.soundVisible);
}

struct DurationRow
{
    int minutes;
    int seconds;
};

// Names the row in test names and failure messages.
void PrintTo(const DurationRow& row, std::ostream* out)
{
    *out << row.minutes << ":" << row.seconds;
}

class ExpiryTickTest : public testing::TestWithParam<DurationRow>
{
};

// 0 to 59 as the two digits a field shows.
std::string twoDigits(int value)
{
    return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// Every tick takes exactly one second off the shown time, and the timer stops
// on the tick that reaches 00:00, not one earlier or later.
TEST_P(ExpiryTickTest, expiresOnTickSixtyTimesMinutesPlusSeconds)
{
    const auto [minutes, seconds] = GetParam();
    RecordingWindow window;
    CountdownRun run{window};
    window.setFields(twoDigits(minutes), twoDigits(seconds));
    run.start();

    const int total = 60 * minutes + seconds;
    for (int tick = 1; tick <= total; ++tick) {
        run.tick();
        const int left = total - tick;
        const std::array<std::string, 2> shown{twoDigits(left / 60), twoDigits(left % 60)};
        ASSERT_EQ(window.fields, shown) << "after tick " << tick;
        ASSERT_EQ(window.timerOn, left > 0) << "after tick " << tick;
    }
    EXPECT_FALSE(window.stopVisible);
}

INSTANTIATE_TEST_SUITE_P(Durations, ExpiryTickTest,
                         testing::Values(DurationRow{0, 1}, DurationRow{0, 3}, DurationRow{1, 0},
                                         DurationRow{1, 1}, DurationRow{10, 0},
                                         DurationRow{59, 59}),
                         [](const auto& info) {
                             return "m" + std::to_string(info.param.minutes) + "s" +
                                    std::to_string(info.param.seconds);
                         });

} // namespace
