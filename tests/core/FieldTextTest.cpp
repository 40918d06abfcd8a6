// SPDX-License-Identifier: MIT
#include "core/FieldText.h"

#include <climits>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace naksuri;

namespace {

// Checks the text helpers behind the two time fields, without a window or a run. A field text is
// read into a count and a normalised text, a count is turned into display text, and two further
// helpers fit a text to a field or cut it for saving at a start. The larger tables are
// parameterised, and this function turns each row's name into its test name, so names must be
// unique within a suite and hold letters, digits or underscores. The smaller tables are looped
// over inside one test.
template <typename Row> std::string rowName(const testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

struct ReadingRow
{
    std::string name;
    std::string text;
    // A text that cannot be read gives 0 as well, so the count alone does not tell a failure from
    // a real zero.
    std::int32_t count;
    // Two characters for counts below ten. From ten up it is the text that was read, so "$1F"
    // stays as it is and is not turned into 31.
    std::string normalised;
};

// Names the row in test names and failure messages.
void PrintTo(const ReadingRow& row, std::ostream* out)
{
    *out << row.name;
}

class FieldReadingTest : public testing::TestWithParam<ReadingRow>
{
};

// A blank in second place is dropped first, then one in first place, and no more than that. "
// 12" thus becomes " 12", which still reads as 12. " 1 2" has its blank in first place dropped,
// which leaves "1 2", and that fails and gives 0.
TEST_P(FieldReadingTest, GivesCountAndNormalisedText)
{
    const ReadingRow& row = GetParam();
    const FieldReading reading = LueKentta(row.text);
    EXPECT_EQ(reading.count, row.count);
    EXPECT_EQ(reading.normalised, row.normalised);
}

// These are the shapes two characters can take. Counts over 59 pass through unchanged, since the
// limit is checked by the start and the Enter key and not by the reading. A minus before a digit
// gives zero, just as an unreadable text does.
INSTANTIATE_TEST_SUITE_P(
    FieldShapes, FieldReadingTest,
    testing::Values(
        ReadingRow{"twoDigits", "42", 42, "42"},
        ReadingRow{"twoDigitsLeadingZeroKept", "07", 7, "07"},
        ReadingRow{"twoZeros", "00", 0, "00"}, ReadingRow{"overFiftyNineUnchanged", "75", 75, "75"},
        ReadingRow{"digitThenBlank", "5 ", 5, "05"}, ReadingRow{"zeroThenBlank", "0 ", 0, "00"},
        ReadingRow{"blankThenDigit", " 5", 5, "05"}, ReadingRow{"blankThenZero", " 0", 0, "00"},
        ReadingRow{"twoBlanks", "  ", 0, "00"}, ReadingRow{"plusThenDigit", "+7", 7, "07"},
        ReadingRow{"plusThenZero", "+0", 0, "00"},
        ReadingRow{"minusThenDigitIsNegative", "-7", 0, "00"},
        ReadingRow{"digitThenPlus", "7+", 0, "00"}, ReadingRow{"digitThenMinus", "7-", 0, "00"},
        ReadingRow{"negativeSecondsLeftover", "0-", 0, "00"},
        ReadingRow{"blankThenSign", " -", 0, "00"}, ReadingRow{"twoSigns", "+-", 0, "00"},
        ReadingRow{"twoMinuses", "--", 0, "00"}, ReadingRow{"signThenBlank", "+ ", 0, "00"}),
    rowName<ReadingRow>);

// Texts a field can never hold but the reading still has to get right.
INSTANTIATE_TEST_SUITE_P(
    OtherTexts, FieldReadingTest,
    testing::Values(ReadingRow{"emptyText", "", 0, "00"}, ReadingRow{"singleDigit", "7", 7, "07"},
                    ReadingRow{"onlyOneBlankStrippedEachSide", "   12", 12, " 12"},
                    ReadingRow{"secondCharacterBlankRemoved", "1 2", 12, "12"},
                    ReadingRow{"secondStrippedBeforeFirst", " 1 2", 0, "00"},
                    ReadingRow{"blankAfterDigitsFails", "12 ", 0, "00"},
                    ReadingRow{"letterFails", "a1", 0, "00"},
                    ReadingRow{"signAloneFails", "-", 0, "00"},
                    ReadingRow{"hexUpperCase", "$1F", 31, "$1F"},
                    ReadingRow{"hexLowerCase", "$ff", 255, "$ff"},
                    ReadingRow{"hexSingleDigitNormalised", "$7", 7, "07"},
                    ReadingRow{"hexLargest", "$7FFFFFFF", INT_MAX, "$7FFFFFFF"},
                    ReadingRow{"hexOverflowFails", "$80000000", 0, "00"},
                    ReadingRow{"hexWithoutDigitsFails", "$", 0, "00"},
                    ReadingRow{"hexBadDigitFails", "$1G", 0, "00"},
                    ReadingRow{"signBeforeHexFails", "+$1", 0, "00"},
                    ReadingRow{"signAfterHexFails", "$-1", 0, "00"},
                    ReadingRow{"decimalLargest", "2147483647", INT_MAX, "2147483647"},
                    ReadingRow{"decimalOverflowFails", "2147483648", 0, "00"},
                    ReadingRow{"longDigitStringFails", "99999999999999999999999", 0, "00"},
                    ReadingRow{"mostNegativeReadsAsZero", "-2147483648", 0, "00"}),
    rowName<ReadingRow>);

// A count with its full display text and the part of it that fits in a field; the two differ once
// the text is longer than two characters.
struct DisplayRow
{
    std::string name;
    std::int32_t count;
    std::string display;
    std::string shown; // what a field keeps of the display text
};

// Names the row in test names and failure messages.
void PrintTo(const DisplayRow& row, std::ostream* out)
{
    *out << row.name;
}

class DisplayTextTest : public testing::TestWithParam<DisplayRow>
{
};

TEST_P(DisplayTextTest, IsDecimalWithZeroBelowTen)
{
    const DisplayRow& row = GetParam();
    EXPECT_EQ(NayttoTeksti(row.count), row.display);
    // Chains the helpers as a window does when it is handed a display text, so the cut to two
    // characters is checked on real output.
    EXPECT_EQ(shownFieldText(NayttoTeksti(row.count)), row.shown);
}

// Each count below ten gets a 0 in front, negative ones too: -1 becomes "0-1", of which a field
// keeps "0-". INT_MIN has no positive counterpart in 32 bits, so forming the text by negating the
// count first would overflow on that row.
INSTANTIATE_TEST_SUITE_P(Counts, DisplayTextTest,
                         testing::Values(DisplayRow{"zero", 0, "00", "00"},
                                         DisplayRow{"seven", 7, "07", "07"},
                                         DisplayRow{"nine", 9, "09", "09"},
                                         DisplayRow{"ten", 10, "10", "10"},
                                         DisplayRow{"fiftyNine", 59, "59", "59"},
                                         DisplayRow{"ninetyNine", 99, "99", "99"},
                                         DisplayRow{"largest", INT_MAX, "2147483647", "21"},
                                         DisplayRow{"minusOne", -1, "0-1", "0-"},
                                         DisplayRow{"minusTen", -10, "0-10", "0-"},
                                         DisplayRow{"minusTwelve", -12, "0-12", "0-"},
                                         DisplayRow{"mostNegative", INT_MIN, "0-2147483648", "0-"}),
                         rowName<DisplayRow>);

// A field text has exactly two characters, whatever it is given. Blanks are added behind and extra
// characters are cut from the end, so the start of the text survives.
TEST(ShownFieldText, KeepsTwoCharactersAndFillsWithBlanks)
{
    struct Row
    {
        const char* rule;
        std::string text;
        std::string shown;
    };
    const Row rows[] = {
        {"empty text shows two blanks", "", "  "},
        {"one character gets a blank behind", "0", "0 "},
        {"third character is dropped", "0-1", "0-"},
        {"two characters are kept as they are", " 5", " 5"},
    };
    for (const Row& row : rows) {
        // The rows share one test name, so the trace is what tells which of them failed.
        SCOPED_TRACE(row.rule);
        EXPECT_EQ(shownFieldText(row.text), row.shown);
    }
}

// Unlike the text for a field, a saved text is not padded: an empty one stays empty. The two
// characters of a field fit well within the limit of five, so a text read from a field is saved
// whole, blanks and signs included.
TEST(SavedStartText, KeepsTextAsReadUpToFiveCharacters)
{
    struct Row
    {
        const char* rule;
        std::string text;
        std::string saved;
    };
    const Row rows[] = {
        {"blank behind kept", "5 ", "5 "},
        {"two blanks kept", "  ", "  "},
        {"signs kept", "+-", "+-"},
        {"empty stays empty", "", ""},
        {"longer text cut to five", "1234567", "12345"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        EXPECT_EQ(savedStartText(row.text), row.saved);
    }
}

} // namespace
