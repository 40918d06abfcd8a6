// SPDX-License-Identifier: MIT
#include "FakeMainWindow.h"
#include "tests/support/TestProbe.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace naksuri;
using namespace naksuri::test;

namespace {

// Sends single keys to the handlers of the minutes and seconds fields and checks the window, the
// counts and the box asked for. Digits and Backspace bring back the start button, while other
// characters are refused with an input error. Enter in the minutes takes the count and moves on to
// the seconds, where Enter starts the countdown. Escape in the minutes zeroes a stopped window,
// and in the seconds it stops the run. The fake window does no editing, so the tests put a text
// into a field before they send the key.
class KeyPressTest : public RunFixture
{
protected:
    // Runs the handler and nothing else, so a digit sent this way does not turn up in the field
    // text.
    void press(TimeField field, char key)
    {
        field == TimeField::Minutes ? run.minutesKeyPress(key) : run.secondsKeyPress(key);
    }
};

struct RefusedRow
{
    std::string name;
    // A plain char, so the high byte in the rows below is a negative value wherever char is
    // signed.
    char key;
};

// Names the row in test names and failure messages.
void PrintTo(const RefusedRow& row, std::ostream* out)
{
    *out << row.name;
}

class RefusedKeyTest : public testing::TestWithParam<RefusedRow>
{
};

// The key stays out of the field; the field is entered afresh before the box,
// so its whole text is selected when the box is closed.
TEST_P(RefusedKeyTest, ReentersTheFieldAndShowsTheBox)
{
    for (const TimeField field : {TimeField::Minutes, TimeField::Seconds}) {
        SCOPED_TRACE(testing::PrintToString(field));
        FakeMainWindow window;
        CountdownRun run{window};
        window.setFields("12", "34");
        // Hidden beforehand, so that the comparison below shows the key bringing it back.
        window.shown.start = false;

        EXPECT_EQ(boxOf(window,
                        [&] {
                            field == TimeField::Minutes ? run.minutesKeyPress(GetParam().key)
                                                        : run.secondsKeyPress(GetParam().key);
                        }),
                  (Box{boxText::OnlyWholeNumbers, std::nullopt}));

        // Any key in a field shows the start button, refused ones included.
        EXPECT_EQ(window.shown, (Shown{{"12", "34"}, true, false, true, false, field}));
        // boxOf puts this value back after trying the error's step, so what is seen here was set
        // by the key handler itself.
        EXPECT_EQ(window.enteredAfresh, field);
    }
}

// Space, plus and minus are refused as keys although the reading accepts some texts that hold
// them, such as " 5" and "+7". The rows have names because most of these characters could not
// stand in a test name.
INSTANTIATE_TEST_SUITE_P(Characters, RefusedKeyTest,
                         testing::Values(RefusedRow{"letter", 'a'}, RefusedRow{"space", ' '},
                                         RefusedRow{"plus", '+'}, RefusedRow{"minus", '-'},
                                         RefusedRow{"ctrlV", '\x16'}, RefusedRow{"tab", '\t'},
                                         RefusedRow{"nul", '\0'}, RefusedRow{"highByte", '\xE4'}),
                         [](const auto& info) { return info.param.name; });

TEST_F(KeyPressTest, DigitsAndBackspaceOnlyShowStartDuringACountdown)
{
    startWith("03", "00");
    for (const char key : {'0', '5', '9', keys::Backspace}) {
        for (const TimeField field : {TimeField::Minutes, TimeField::Seconds}) {
            SCOPED_TRACE(testing::PrintToString(field) + ", key " + key);
            // Hidden again before each key, so every key has to show the button by itself.
            window.shown.start = false;
            press(field, key);
            EXPECT_TRUE(window.shown.start);
            EXPECT_EQ(window.enteredAfresh, std::nullopt);
        }
    }
    // Both buttons now stand visible, the countdown untouched.
    Shown expected = running({"03", "00"});
    expected.start = true;
    EXPECT_EQ(window.shown, expected);
    EXPECT_EQ(window.periodStarts, 1);
    EXPECT_EQ(TestProbe::countdown(run).Minuutit, 3);
}

// The cap applies to the count and not to the text: 75 is taken as 59 while the field goes on
// showing 75. A start reads the field again and would refuse that 75.
TEST_F(KeyPressTest, EnterInMinutesTakesTheCountCappedAndMovesOn)
{
    struct Row
    {
        const char* rule;
        std::string text;
        std::int32_t minuutit;
        std::string written;
    };
    const Row rows[] = {
        {"over 59 lowered, typed digits kept", "75", 59, "75"},
        {"digit then blank normalised", "5 ", 5, "05"},
        {"blank then digit normalised", " 7", 7, "07"},
        {"two blanks read as zero", "  ", 0, "00"},
        {"two digits kept", "42", 42, "42"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        // The rows share one window, and the Enter of the row before has left the focus in the
        // seconds.
        window.shown.focus = TimeField::Minutes;
        window.field(TimeField::Minutes) = row.text;

        run.minutesKeyPress(keys::Enter);

        EXPECT_EQ(window.shown, stopped({row.written, "00"}, TimeField::Seconds));
        EXPECT_EQ(TestProbe::countdown(run).Minuutit, row.minuutit);
        EXPECT_EQ(TestProbe::countdown(run).Sekunnit, 0);
        // Taking the minutes is not a start, so nothing is saved for a stop to put back.
        EXPECT_EQ(TestProbe::countdown(run).AlkuMinuutit, "");
    }
}

TEST_F(KeyPressTest, EnterInMinutesDuringACountdownGoesOnFromTheNewMinutes)
{
    startWith("03", "21");
    run.tick(); // 3:20
    window.field(TimeField::Minutes) = "10";

    run.minutesKeyPress(keys::Enter);
    // The seconds count is still 20, so the new time is 10:20 and this tick shows 10:19.
    run.tick();

    Shown expected = running({"10", "19"}, TimeField::Seconds);
    expected.start = true;
    EXPECT_EQ(window.shown, expected);
    EXPECT_EQ(window.periodStarts, 1);
    // Enter changed the count but not the saved texts, so the stop returns to 03:21.
    run.stop();
    EXPECT_EQ(window.shown.fields, (Fields{"03", "21"}));
}

TEST_F(KeyPressTest, EscInMinutesZeroesBothFieldsOnlyWhileStopped)
{
    window.setFields("12", "34");
    run.minutesKeyPress(keys::Escape);
    EXPECT_EQ(window.shown, stopped({"00", "00"}));
    EXPECT_EQ(window.enteredAfresh, TimeField::Minutes);

    // The first Escape has entered the minutes field; clearing the record lets the last check show
    // that the second one does not.
    window.enteredAfresh.reset();
    startWith("12", "34");
    run.minutesKeyPress(keys::Escape);
    Shown expected = running({"12", "34"});
    expected.start = true;
    EXPECT_EQ(window.shown, expected);
    EXPECT_EQ(window.enteredAfresh, std::nullopt);
}

// Both fields hold 00 from the window's defaults. Enter refuses exactly these texts itself, with
// its own message, before any start.
TEST_F(KeyPressTest, EnterInSecondsWithBothLiterallyZeroSaysEi)
{
    window.shown.focus = TimeField::Seconds;

    EXPECT_EQ(boxOf(window, [&] { run.secondsKeyPress(keys::Enter); }),
              (Box{boxText::BothZeroOnEnter, std::nullopt}));

    // The focus stays in the seconds, whereas a start refused for a zero time enters the minutes.
    EXPECT_EQ(window.shown, stopped({"00", "00"}, TimeField::Seconds));
    EXPECT_EQ(window.enteredAfresh, TimeField::Seconds);
    // Still empty, which shows that the start was not reached.
    EXPECT_EQ(TestProbe::countdown(run).AlkuMinuutit, "");
}

// Two blanks also mean zero but are not the text 00, so Enter lets them through. The start then
// saves them as read, rewrites the field to 00 and raises its own message.
TEST_F(KeyPressTest, EnterInSecondsWithOtherZeroTextsLeavesItToTheStartAction)
{
    window.setFields("00", "  ");
    window.shown.focus = TimeField::Seconds;

    EXPECT_EQ(boxOf(window, [&] { run.secondsKeyPress(keys::Enter); }),
              (Box{boxText::BothZeroOnStart, std::nullopt}));

    EXPECT_EQ(window.shown, stopped({"00", "00"}));
    EXPECT_EQ(window.enteredAfresh, TimeField::Minutes);
    EXPECT_EQ(TestProbe::countdown(run).AlkuSekunnit, "  ");
}

TEST_F(KeyPressTest, EnterInSecondsFocusesMinutesThenStarts)
{
    window.setFields("3 ", "30");
    window.shown.focus = TimeField::Seconds;

    run.secondsKeyPress(keys::Enter);

    // running() expects the focus in the minutes, so this also checks that Enter moved it there
    // from the seconds.
    EXPECT_EQ(window.shown, running({"03", "30"}));
    // The minutes were given the focus without being entered afresh, so their text is not
    // selected.
    EXPECT_EQ(window.enteredAfresh, std::nullopt);

    // Over 59 seconds: the start names the seconds field, entered after its box.
    window.setFields("03", "75");
    window.shown.focus = TimeField::Seconds;
    EXPECT_EQ(boxOf(window, [&] { run.secondsKeyPress(keys::Enter); }),
              (Box{boxText::SecondsOver59, TimeField::Seconds}));
}

TEST_F(KeyPressTest, EscInSecondsStopsAndPutsBackTheStartingTime)
{
    startWith("3 ", "30");
    // Moves the time on to 03:29, so that putting back "3 " and "30" differs from leaving the
    // fields alone.
    run.tick();
    window.shown.focus = TimeField::Seconds;

    run.secondsKeyPress(keys::Escape);

    EXPECT_EQ(window.shown, stopped({"3 ", "30"}));
    // Stopping enters the minutes afresh, even though the key was pressed in the seconds.
    EXPECT_EQ(window.enteredAfresh, TimeField::Minutes);
}

} // namespace
