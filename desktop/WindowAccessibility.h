// SPDX-License-Identifier: MIT
#pragma once

namespace naksuri {

// The program's windows are plain widgets, which screen readers would meet as
// an anonymous "filler"; this presents each of them as a window named by its
// title. Call once at start-up.
void installWindowAccessibility();

} // namespace naksuri
