// SPDX-License-Identifier: MIT
// Any bytes as a field text: the reading must keep its promises for every input,
// not just the texts a masked field can hold (a paste, a saved text, a bug elsewhere).
#include "core/FieldText.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok, const char* what, std::string_view text)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s for a text of %zu bytes\n", what, text.size());
    std::abort(); // libFuzzer keeps the input that got here
}

// The text LueKentta reads: one blank at position 1 and then one at position 0
// removed, because a field has only two positions.
std::string stripped(std::string_view text)
{
    std::string s(text);
    if (s.size() >= 2 && s[1] == ' ')
        s.erase(1, 1);
    if (!s.empty() && s[0] == ' ')
        s.erase(0, 1);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const naksuri::FieldReading reading = naksuri::LueKentta(text);
    check(reading.count >= 0, "negative count", text);
    if (reading.count == 0)
        check(reading.normalised == "00", "0 not normalised to \"00\"", text);
    else if (reading.count < 10)
        check(reading.normalised == std::string{'0', char('0' + reading.count)},
              "1..9 not normalised to a leading 0", text);
    else
        check(reading.normalised == stripped(text), "normalised text is not the stripped text",
              text);

    // What the tick writes reads back as the same count and the same text.
    const std::int32_t count = size ? data[0] % 100 : 0;
    const std::string shown = naksuri::NayttoTeksti(count);
    const naksuri::FieldReading back = naksuri::LueKentta(shown);
    check(back.count == count, "NayttoTeksti does not read back", shown);
    check(back.normalised == shown, "NayttoTeksti is not normalised", shown);

    check(naksuri::shownFieldText(text).size() == naksuri::FieldWidth,
          "shown field text is not two characters", text);
    check(naksuri::shownFieldText(reading.normalised).size() == naksuri::FieldWidth,
          "shown normalised text is not two characters", text);
    check(naksuri::savedStartText(text) == text.substr(0, naksuri::SavedTextLimit),
          "saved start text is not the first characters", text);
    return 0;
}
