// SPDX-License-Identifier: MIT
#pragma once

namespace naksuri {

// The program's id on the desktop, as its desktop entry and metainfo are named
// (resources/desktop): desktops match its windows to the menu entry by it, and
// session services list what the program asks of them under it.
inline constexpr char applicationId[] = "io.github.naksuri.Naksuri";

} // namespace naksuri
