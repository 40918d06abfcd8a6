// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace naksuri {

// What the user reads about the sound server, each in one place.

// The server did not answer within the answer timeout.
inline constexpr char serverNotAnswering[] = "äänipalvelin ei vastaa.";

// The server would not take the sound, with its own reason.
inline std::string serverRefuses(const std::string& serverError)
{
    return "äänipalvelin ei ota ääntä vastaan (" + serverError + ").";
}

} // namespace naksuri
