// SPDX-License-Identifier: MIT
#include "FieldText.h"

#include <limits>
#include <optional>

namespace naksuri {

namespace {

constexpr char Blank = ' ';

std::optional<int> digitValue(char c, int base)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

// Leading spaces, then one "+" or "-" (or "$" for hexadecimal digits), then
// nothing but digits. Anything else, or a value beyond 32 bits, does not parse.
std::optional<std::int32_t> parseWholeNumber(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == Blank)
        ++pos;

    bool negative = false;
    int base = 10;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    } else if (pos < text.size() && text[pos] == '$') {
        base = 16;
        ++pos;
    }
    if (pos == text.size())
        return std::nullopt;

    // Accumulate in 64 bits and stop as soon as the magnitude leaves the
    // 32-bit range, so arbitrarily long digit strings cannot overflow.
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                 : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const auto digit = digitValue(text[pos], base);
        if (!digit)
            return std::nullopt;
        magnitude = magnitude * base + *digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace

FieldReading LueKentta(std::string_view fieldText)
{
    // Only one blank behind and one in front go: a field has just two positions.
    std::string stripped(fieldText);
    if (stripped.size() >= 2 && stripped[1] == Blank)
        stripped.erase(1, 1);
    if (!stripped.empty() && stripped[0] == Blank)
        stripped.erase(0, 1);

    const auto parsed = parseWholeNumber(stripped);
    FieldReading reading;
    reading.count = parsed && *parsed > 0 ? *parsed : 0;
    if (reading.count == 0)
        reading.normalised = "00";
    else if (reading.count < 10)
        reading.normalised = std::string{'0', static_cast<char>('0' + reading.count)};
    else
        reading.normalised = std::move(stripped);
    return reading;
}

std::string NayttoTeksti(std::int32_t count)
{
    // Negative counts get the "0" as well; a field then shows "0-".
    std::string text = std::to_string(count);
    if (count < 10)
        text.insert(0, 1, '0');
    return text;
}

std::string shownFieldText(std::string_view text)
{
    std::string shown(text.substr(0, FieldWidth));
    shown.resize(FieldWidth, Blank);
    return shown;
}

std::string savedStartText(std::string_view fieldText)
{
    return std::string(fieldText.substr(0, SavedTextLimit));
}

} // namespace naksuri
