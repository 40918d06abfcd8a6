// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

namespace naksuri {

// A sound that cannot be opened or played. what() is the text the user reads
// (UTF-8, Finnish), complete as it is: the window shows it without change.
class SoundError : public std::runtime_error
{
public:
    explicit SoundError(const std::string& text) : std::runtime_error(text) {}
};

// The text of a play with nothing open, as the required behaviour words it.
inline constexpr char noDeviceOpen[] = "No MCI device open";

// A play that cannot start: the alarm cannot be heard, and why.
inline std::string cannotPlay(const std::string& reason)
{
    return "Hälytysääntä ei voi soittaa: " + reason;
}

} // namespace naksuri
