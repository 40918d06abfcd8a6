// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

namespace naksuri {

// Fonts by character height in pixels at 96 dpi. Arial is served by the
// metric-compatible Liberation Sans, so labels sized to their text keep their
// widths; the old raster UI fonts ("MS Sans Serif", "System") by one UI family.
QFont arialFont(int pixelHeight, bool bold);
QFont uiFont(int pixelHeight, bool bold);

} // namespace naksuri
