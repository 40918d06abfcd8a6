// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace naksuri {

// A time field always shows exactly two characters: digits, blanks (read as
// spaces) or the signs "+" and "-".
inline constexpr std::size_t FieldWidth = 2;
// A saved start text keeps at most this many characters of what was read.
inline constexpr std::size_t SavedTextLimit = 5;

// The characters that Backspace, Enter and Esc type into a field: they reach
// the key handlers like any typed character.
namespace keys {
inline constexpr char Backspace = '\b';
inline constexpr char Enter = '\r';
inline constexpr char Escape = '\x1b';
} // namespace keys

struct FieldReading
{
    std::int32_t count = 0; // never negative
    std::string normalised; // what the caller writes back into the field
};

// Reads a field text into a count and its normalised text. Text that does not
// parse is not an error: it reads as 0.
FieldReading LueKentta(std::string_view fieldText);

// The text the tick writes for a count: plain decimal, with one "0" in front of
// anything below 10 (negative counts included).
std::string NayttoTeksti(std::int32_t count);

// What a field shows after the text is written into it: the first two
// characters, missing positions filled with blanks.
std::string shownFieldText(std::string_view text);

// A field text saved as the start action read it: its first five characters.
std::string savedStartText(std::string_view fieldText);

} // namespace naksuri
