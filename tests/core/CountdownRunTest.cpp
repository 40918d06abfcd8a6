// SPDX-License-Identifier: MIT
#include "FakeMainWindow.h"
#include "tests/support/TestProbe.h"

#include <gtest/gtest.h>
#include <ostream>
#include <tuple>

using namespace naksuri;
using namespace naksuri::test;

namespace {

using CountdownRunTest = RunFixture;

// Drives a CountdownRun against a window without widgets and checks starting, stopping, ticking
// and expiring. Ticks are called by hand, so no time has to pass. Most checks compare the visible
// window as a whole, while TestProbe reads the counts and the saved start texts behind it. A
// refused start surfaces as an input error, which boxOf turns into a value that can be compared.
// The parameterised tests build their own window and run, since their fixtures carry just the row.
TEST_F(CountdownRunTest, StartNormalisesBothFieldsAndRuns)
{
    // Covers two readings at once: a digit with a blank behind becomes 05, and two blanks count as
    // zero.
    startWith("5 ", "  ");

    EXPECT_EQ(window.shown, running({"05", "00"}));
    // The fake counts a period when the timer goes from off to on, so 1 means it was switched on
    // once.
    EXPECT_EQ(window.periodStarts, 1);
    EXPECT_EQ(TestProbe::countdown(run).Minuutit, 5);
    EXPECT_EQ(TestProbe::countdown(run).Sekunnit, 0);
    // Saved exactly as read, blanks included: a stop puts these back.
    EXPECT_EQ(TestProbe::countdown(run).AlkuMinuutit, "5 ");
    EXPECT_EQ(TestProbe::countdown(run).AlkuSekunnit, "  ");
}

TEST_F(CountdownRunTest, StopPutsBackTheTextsAsReadAndReentersMinutes)
{
    startWith("5 ", "  ");
    // Takes the time to 04:59, so the texts expected after the stop can come from the saved ones
    // and not from the fields.
    run.tick();
    // Moved away from the minutes because stopped() expects the focus there by default; otherwise
    // the comparison would hold even if stop() left the focus alone.
    window.shown.focus = TimeField::Seconds;

    run.stop();

    EXPECT_EQ(window.shown, stopped({"5 ", "  "}));
    EXPECT_EQ(window.enteredAfresh, TimeField::Minutes);
}

TEST_F(CountdownRunTest, StopBeforeAnyStartBlanksBothFields)
{
    run.stop();

    // Nothing has been saved yet, so empty texts are put back, and a field fills an empty text up
    // to two blanks. The 00 shown before is lost.
    EXPECT_EQ(window.shown, stopped({"  ", "  "}));
    EXPECT_EQ(window.enteredAfresh, TimeField::Minutes);
}

// One start that has to fail, with the box it raises and the state it leaves. Rows are filled by
// position, so a new or moved member means changing each initialiser below.
struct StartErrorRow
{
    std::string name;
    Fields typed;
    Box box;
    // What stays assigned and shown after the error; nothing starts.
    Fields shownAfter;
    // The counts as assigned, with no cap applied: a typed 75 is expected here as 75.
    std::int32_t minuutit;
    std::int32_t sekunnit;
    std::string alkuMinuutit;
    // Stays empty when the minutes already ended the start, because the seconds are then not
    // reached.
    std::string alkuSekunnit;
    // Entered afresh before the box, so it has the focus while the box is up.
    std::optional<TimeField> enteredBeforeBox;
};

// Names the row in test names and failure messages.
void PrintTo(const StartErrorRow& row, std::ostream* out)
{
    *out << row.name;
}

class StartErrorTest : public testing::TestWithParam<StartErrorRow>
{
};

// The rows pin the order inside a start: the minutes are saved, assigned, checked and rewritten
// before the seconds are looked at. With "75" and "30" the seconds count therefore stays 0 and
// their saved text empty.
TEST_P(StartErrorTest, EndsTheStartAndKeepsWhatWasAssigned)
{
    const StartErrorRow& row = GetParam();
    FakeMainWindow window;
    CountdownRun run{window};
    window.setFields(row.typed[0], row.typed[1]);

    // boxOf tries the error's own step and undoes it, so the checks below see the window as it
    // stands while the box is up.
    EXPECT_EQ(boxOf(window, [&] { run.start(); }), row.box);

    // A Shown made from the fields alone keeps the defaults for the rest, so this also checks that
    // the stop button is hidden and the timer off.
    EXPECT_EQ(window.shown, (Shown{row.shownAfter}));
    EXPECT_EQ(window.enteredAfresh, row.enteredBeforeBox);
    EXPECT_EQ(TestProbe::countdown(run).Minuutit, row.minuutit);
    EXPECT_EQ(TestProbe::countdown(run).Sekunnit, row.sekunnit);
    EXPECT_EQ(TestProbe::countdown(run).AlkuMinuutit, row.alkuMinuutit);
    EXPECT_EQ(TestProbe::countdown(run).AlkuSekunnit, row.alkuSekunnit);
}

// With "3 " and "75" the minutes are already rewritten to 03 when the seconds are refused, and the
// seconds field keeps its 75. With "-7" and "+-" both sides read as zero, so the start ends as it
// does for 00 and blanks, yet the saved texts keep the signs.
INSTANTIATE_TEST_SUITE_P(Start, StartErrorTest,
                         testing::Values(StartErrorRow{"minutesOver59LeavesTheSecondsSideUntouched",
                                                       {"75", "30"},
                                                       {boxText::MinutesOver59, TimeField::Minutes},
                                                       {"75", "30"},
                                                       75,
                                                       0,
                                                       "75",
                                                       "",
                                                       std::nullopt},
                                         StartErrorRow{"secondsOver59AfterTheMinutesSideIsDone",
                                                       {"3 ", "75"},
                                                       {boxText::SecondsOver59, TimeField::Seconds},
                                                       {"03", "75"},
                                                       3,
                                                       75,
                                                       "3 ",
                                                       "75",
                                                       std::nullopt},
                                         StartErrorRow{"bothZeroReentersMinutesBeforeTheBox",
                                                       {"00", "  "},
                                                       {boxText::BothZeroOnStart, std::nullopt},
                                                       {"00", "00"},
                                                       0,
                                                       0,
                                                       "00",
                                                       "  ",
                                                       TimeField::Minutes},
                                         StartErrorRow{"unparsableTextsReadAsZero",
                                                       {"-7", "+-"},
                                                       {boxText::BothZeroOnStart, std::nullopt},
                                                       {"00", "00"},
                                                       0,
                                                       0,
                                                       "-7",
                                                       "+-",
                                                       TimeField::Minutes}),
                         [](const auto& info) { return info.param.name; });

// A start during a countdown reads the fields as they stand then. After one tick from 02:31 they
// hold 02:30, which becomes the new starting time.
TEST_F(CountdownRunTest, StartWhileRunningRereadsTheRunningTime)
{
    startWith("02", "31");
    run.tick();

    run.start();

    EXPECT_EQ(window.shown, running({"02", "30"}));
    // The timer was on already: its period runs on rather than starting afresh.
    EXPECT_EQ(window.periodStarts, 1);
    EXPECT_EQ(TestProbe::countdown(run).AlkuMinuutit, "02");
    EXPECT_EQ(TestProbe::countdown(run).AlkuSekunnit, "30");
    // The second start replaced the saved texts, so the stop goes back to 02:30 and not to the
    // 02:31 typed first.
    run.stop();
    EXPECT_EQ(window.shown.fields, (Fields{"02", "30"}));
}

// A refused start does not stop a countdown that is under way. The minutes count has already been
// set to 75 when the error is raised, while the seconds count is still the 29 left by the first
// tick, so the next tick shows 75:28.
TEST_F(CountdownRunTest, FailedStartWhileRunningCountsOnWithTheNewMinutes)
{
    startWith("05", "30");
    run.tick();
    window.field(TimeField::Minutes) = "75";

    EXPECT_EQ(boxOf(window, [&] { run.start(); }),
              (Box{boxText::MinutesOver59, TimeField::Minutes}));
    run.tick();

    EXPECT_EQ(window.shown, running({"75", "28"}));
    EXPECT_EQ(window.periodStarts, 1);
}

// Catches the error itself instead of using boxOf, because boxOf would run the step and undo its
// effect before it could be looked at here.
TEST_F(CountdownRunTest, InputErrorCarriesTheStepThatReentersItsField)
{
    for (const auto& [minutes, seconds, field] :
         {std::tuple{"75", "00", TimeField::Minutes}, std::tuple{"01", "75", TimeField::Seconds}}) {
        window.setFields(minutes, seconds);
        // The first pass leaves the minutes field recorded as entered, which would spoil the check
        // in the second pass.
        window.enteredAfresh.reset();
        try {
            run.start();
            // Without this line a start that raised nothing would let the test pass.
            ADD_FAILURE() << "no input error";
        } catch (const NumeroKenttaVirhe& error) {
            // Nothing is entered before the box; the step does it once the box is closed.
            EXPECT_EQ(window.enteredAfresh, std::nullopt);
            // Asserted because the next line calls the step and needs one to be there.
            ASSERT_TRUE(error.afterBox());
            error.afterBox()();
            EXPECT_EQ(window.enteredAfresh, field);
        }
    }
}

TEST_F(CountdownRunTest, TickBelowZeroSecondsBorrowsAMinute)
{
    startWith("01", "00");

    run.tick();

    // One minute is 60 seconds, so 59 are left: the minutes drop to 0 and the seconds go to 59
    // instead of below zero.
    EXPECT_EQ(window.shown, running({"00", "59"}));
    EXPECT_EQ(TestProbe::countdown(run).Minuutit, 0);
    EXPECT_EQ(TestProbe::countdown(run).Sekunnit, 59);
}

TEST_F(CountdownRunTest, ExpiryStopsAndPlaysOnlyAChosenSound)
{
    for (const bool soundChosen : {false, true}) {
        SCOPED_TRACE(soundChosen ? "sound chosen" : "no sound chosen");
        // A new pair for each pass, so the alarm count starts from 0 and the sound choice does not
        // carry over.
        FakeMainWindow window;
        CountdownRun run{window};
        run.setAaniValittu(soundChosen);
        window.setFields("00", "01");
        run.start();

        // One second is left, so this tick both reaches 00:00 and expires; no further tick is
        // needed.
        run.tick();

        EXPECT_EQ(window.shown, stopped({"00", "00"}));
        EXPECT_EQ(window.alarms, soundChosen ? 1 : 0);
    }
}

// Edits during a countdown can leave no time to count; the next tick expires
// then instead of counting into negative seconds.
TEST_F(CountdownRunTest, NothingLeftToCountExpiresOnTheNextTick)
{
    struct Row
    {
        const char* rule;
        // Works on the row's own window and run while the countdown is at 01:02, and has to leave
        // the timer on for the tick that follows.
        std::function<void(FakeMainWindow&, CountdownRun&)> edit;
    };
    const Row rows[] = {
        {"a failed zero start",
         [](FakeMainWindow& window, CountdownRun& run) {
             window.setFields("00", "  ");
             // The refused start has set both counts to zero but left the timer running.
             EXPECT_EQ(boxOf(window, [&] { run.start(); }), (Box{boxText::BothZeroOnStart, {}}));
         }},
        {"Enter with 00 minutes at a whole minute",
         [](FakeMainWindow& window, CountdownRun& run) {
             // Two ticks lead from 01:02 to 01:00. With the seconds at 0, taking 00 minutes leaves
             // nothing to count.
             while (TestProbe::countdown(run).Sekunnit != 0)
                 run.tick();
             window.field(TimeField::Minutes) = "00";
             run.minutesKeyPress(keys::Enter);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        FakeMainWindow window;
        CountdownRun run{window};
        run.setAaniValittu(true);
        window.setFields("01", "03");
        run.start();
        run.tick();
        row.edit(window, run);

        run.tick();

        // Compared piece by piece, which leaves the focus out: one edit enters the minutes field,
        // the other moves on to the seconds.
        EXPECT_EQ(window.shown.fields, (Fields{"00", "00"}));
        EXPECT_FALSE(window.shown.timer);
        EXPECT_TRUE(window.shown.start);
        EXPECT_FALSE(window.shown.stop);
        EXPECT_EQ(window.alarms, 1);
        EXPECT_EQ(TestProbe::countdown(run).Minuutit, 0);
        EXPECT_EQ(TestProbe::countdown(run).Sekunnit, 0);
    }
}

TEST_F(CountdownRunTest, FailingAlarmRestoresTheWindowBeforeThePlayFailureGoesOn)
{
    window.playFailure = "device gone";
    run.setAaniValittu(true);
    startWith("00", "01");

    try {
        run.tick();
        ADD_FAILURE() << "the play failure was swallowed";
    } catch (const PlayFailure& failure) {
        EXPECT_EQ(failure.message(), "device gone");
        // Checked where the failure arrives, so the window has to be at rest before the exception
        // leaves tick(). If playing came first, the failure would leave the timer on and the stop
        // button shown.
        EXPECT_EQ(window.shown, stopped({"00", "00"}));
    }
}

// A duration to count down in full. Both parts must lie within 0 to 59, and not both be zero, or
// the start is refused.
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
    // The braces matter: they make a string of the two characters, so 7 gives "07". Round brackets
    // would take the first value as a length.
    return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// Every tick takes exactly one second off the shown time, and the timer stops
// on the tick that reaches 00:00, not one earlier or later.
TEST_P(ExpiryTickTest, ExpiresOnTickSixtyTimesMinutesPlusSeconds)
{
    const auto [minutes, seconds] = GetParam();
    FakeMainWindow window;
    CountdownRun run{window};
    window.setFields(twoDigits(minutes), twoDigits(seconds));
    run.start();

    // For 59:59 this makes 3599 ticks, each of them checked.
    const int total = 60 * minutes + seconds;
    for (int tick = 1; tick <= total; ++tick) {
        run.tick();
        const int left = total - tick;
        // From 01:01 the total is 61. Tick 1 leaves 60, shown as 01 and 00; tick 2 leaves 59,
        // shown as 00 and 59.
        const Fields shown{twoDigits(left / 60), twoDigits(left % 60)};
        // Asserted so that a wrong tick ends the test at once; every later tick would otherwise
        // fail as well.
        ASSERT_EQ(window.shown.fields, shown) << "after tick " << tick;
        ASSERT_EQ(window.shown.timer, left > 0) << "after tick " << tick;
    }
    EXPECT_FALSE(window.shown.stop);
}

// 1:00 borrows on its first tick and 1:01 on its second, 10:00 drops to a minute with a leading
// zero, and 59:59 is the longest time a start accepts.
INSTANTIATE_TEST_SUITE_P(Durations, ExpiryTickTest,
                         testing::Values(DurationRow{0, 1}, DurationRow{0, 3}, DurationRow{1, 0},
                                         DurationRow{1, 1}, DurationRow{10, 0},
                                         DurationRow{59, 59}),
                         [](const auto& info) {
                             // Test names may hold letters and digits but no colon, so 1:00
                             // becomes m1s0 here.
                             return "m" + std::to_string(info.param.minutes) + "s" +
                                    std::to_string(info.param.seconds);
                         });

} // namespace
