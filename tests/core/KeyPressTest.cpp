// SPDX-License-Identifier: MIT
#include "RecordingWindow.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace naksuri;
using namespace naksuri::test;

namespace {

using Fields = std::array<std::string, 2>;

class KeyPressTest : public RunFixture
{
protected:
    void press(TimeField field, char key)
    {
        field == TimeField::Minutes ? run.minutesKeyPress(key) : run.secondsKeyPress(key);
    }
};

struct RefusedRow
{
    std::string name;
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

TEST_P(RefusedKeyTest, showsStartReentersTheFieldAndRaises)
{
    for (const TimeField field : {TimeField::Minutes, TimeField::Seconds}) {
        const std::string name = field == TimeField::Minutes ? "minutes" : "seconds";
        SCOPED_TRACE(name);
        RecordingWindow window;
        CountdownRun run{window};
        window.setFields("12", "34");

        EXPECT_EQ(inputErrorOf([&] {
                      field == TimeField::Minutes ? run.minutesKeyPress(GetParam().key)
                                                  : run.secondsKeyPress(GetParam().key);
                  }),
                  std::string(messages::OnlyWholeNumbers));

        EXPECT_EQ(window.log, (Log{"show start", "reenter " + name, "error box"}));
        EXPECT_EQ(window.fields, (Fields{"12", "34"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, RefusedKeyTest,
                         testing::Values(RefusedRow{"letter", 'a'}, RefusedRow{"space", ' '},
                                         RefusedRow{"plus", '+'}, RefusedRow{"minus", '-'},
                                         RefusedRow{"ctrlV", '\x16'}, RefusedRow{"tab", '\t'},
                                         RefusedRow{"nul", '\0'}, RefusedRow{"highByte", '\xE4'}),
                         [](const auto& info) { return info.param.name; });

TEST_F(KeyPressTest, digitsAndBackspaceOnlyShowStartDuringACountdown)
{
    startWith("03", "00");
    for (const char key : {'0', '5', '9', CountdownRun::Backspace}) {
        for (const TimeField field : {TimeField::Minutes, TimeField::Seconds}) {
            SCOPED_TRACE(std::string("key ") + key);
            press(field, key);
            EXPECT_EQ(window.takeLog(), (Log{"show start"}));
        }
    }
    // Both buttons now stand visible, the countdown untouched.
    EXPECT_TRUE(window.startVisible);
    EXPECT_TRUE(window.stopVisible);
    EXPECT_EQ(run.Minuutit(), 3);
}

TEST_F(KeyPressTest, enterInMinutesTakesTheCountCappedAndMovesOn)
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
        window.field(TimeField::Minutes) = row.text;

        run.minutesKeyPress(CountdownRun::Enter);

        EXPECT_EQ(window.takeLog(),
                  (Log{"show start", "write minutes '" + row.written + "'", "focus seconds"}));
        EXPECT_EQ(run.Minuutit(), row.minuutit);
        EXPECT_EQ(run.Sekunnit(), 0);
        EXPECT_EQ(run.AlkuMinuutit(), "");
    }
}

TEST_F(KeyPressTest, enterInMinutesDuringACountdownGoesOnFromTheNewMinutes)
{
    startWith("03", "21");
    run.tick(); // 3:20
    window.field(TimeField::Minutes) = "10";

    run.minutesKeyPress(CountdownRun::Enter);
    run.tick();

    EXPECT_EQ(window.fields, (Fields{"10", "19"}));
    EXPECT_TRUE(window.timerOn);
    run.stop();
    EXPECT_EQ(window.fields, (Fields{"03", "21"}));
}

TEST_F(KeyPressTest, escInMinutesZeroesBothFieldsOnlyWhileStopped)
{
    window.setFields("12", "34");
    run.minutesKeyPress(CountdownRun::Escape);
    EXPECT_EQ(window.takeLog(),
              (Log{"show start", "write minutes '00'", "write seconds '00'", "reenter minutes"}));

    startWith("12", "34");
    run.minutesKeyPress(CountdownRun::Escape);
    EXPECT_EQ(window.takeLog(), (Log{"show start"}));
    EXPECT_EQ(window.fields, (Fields{"12", "34"}));
    EXPECT_TRUE(window.timerOn);
}

TEST_F(KeyPressTest, enterInSecondsWithBothLiterallyZeroSaysEi)
{
    EXPECT_EQ(inputErrorOf([&] { run.secondsKeyPress(CountdownRun::Enter); }),
              std::string(messages::BothZeroOnEnter));

    EXPECT_EQ(window.log, (Log{"show start", "reenter seconds", "error box"}));
    EXPECT_EQ(run.AlkuMinuutit(), "");
}

TEST_F(KeyPressTest, enterInSecondsWithOtherZeroTextsLeavesItToTheStartAction)
{
    window.setFields("00", "  ");

    EXPECT_EQ(inputErrorOf([&] { run.secondsKeyPress(CountdownRun::Enter); }),
              std::string(messages::BothZeroOnStart));

    EXPECT_EQ(window.log, (Log{"show start", "focus minutes", "write minutes '00'",
                               "write seconds '00'", "reenter minutes", "error box"}));
}

TEST_F(KeyPressTest, enterInSecondsFocusesMinutesThenStarts)
{
    window.setFields("3 ", "30");

    run.secondsKeyPress(CountdownRun::Enter);

    EXPECT_EQ(window.log,
              (Log{"show start", "focus minutes", "write minutes '03'", "write seconds '30'",
                   "hide start", "hide sound", "show stop", "timer on"}));
}

TEST_F(KeyPressTest, escInSecondsLeavesTheFieldThenStops)
{
    startWith("3 ", "30");
    run.tick();

    window.takeLog();
    run.secondsKeyPress(CountdownRun::Escape);

    EXPECT_EQ(window.log,
              (Log{"show start", "reenter minutes", "timer off", "hide stop", "show start",
                   "show sound", "write minutes '3 '", "write seconds '30'", "reenter minutes"}));
    EXPECT_EQ(window.fields, (Fields{"3 ", "30"}));
}

} // namespace
