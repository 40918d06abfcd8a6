// SPDX-License-Identifier: MIT
#pragma once

#include "Exception.h"

#include <string_view>

namespace naksuri {

// The input error. It carries nothing but its message, which is always one of
// the five texts below; three of them end in a blank, and that blank is shown.
class NumeroKenttaVirhe : public Exception
{
public:
    using Exception::Exception;
};

namespace messages {
inline constexpr std::string_view MinutesOver59 = "Minuutit eivät saa olla suurempia kuin 59!";
inline constexpr std::string_view SecondsOver59 = "Sekunnit eivät saa olla suurempia kuin 59!";
// Raised by the start action ("eivät") ...
inline constexpr std::string_view BothZeroOnStart = "Minuutit ja sekunnit eivät saa olla nollia! ";
// ... and by Enter in the seconds field ("ei"), which users have always seen worded so.
inline constexpr std::string_view BothZeroOnEnter = "Minuutit ja sekunnit ei saa olla nollia! ";
inline constexpr std::string_view OnlyWholeNumbers = "Anna vain kokonaislukuja! ";
} // namespace messages

} // namespace naksuri
