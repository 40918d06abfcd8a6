// SPDX-License-Identifier: MIT
#pragma once

#include "Exception.h"
#include "MainWindowOperations.h"

#include <optional>
#include <string_view>

namespace naksuri {

// The input error. Its message is always one of the five texts below; three of
// them end in a blank, and that blank is shown. It also says which time field,
// if any, is entered afresh once its error box is closed, and carries that step
// on `window` as its afterBox().
class NumeroKenttaVirhe : public Exception
{
public:
    explicit NumeroKenttaVirhe(std::string message,
                               std::optional<TimeField> reenterAfterBox = std::nullopt,
                               MainWindowOperations* window = nullptr)
        : Exception(std::move(message), reenterStep(reenterAfterBox, window))
    {}

private:
    static std::function<void()> reenterStep(std::optional<TimeField> field,
                                             MainWindowOperations* window)
    {
        if (!field || !window)
            return {};
        return [window, field = *field] { window->reenterField(field); };
    }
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
