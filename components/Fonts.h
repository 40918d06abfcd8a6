// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

namespace naksuri {

// Fonts by character height in pixels at 96 dpi. Arial is served by the
// metric-compatible Liberation Sans, so labels sized to their text keep their
// widths; the old raster UI fonts ("MS Sans Serif", "System") by one UI family.
QFont arialFont(int pixelHeight, bool bold);
QFont uiFont(int pixelHeight, bool bold);
// The time fields' font, by the height of its whole character cell, the way the
// old bold "System" font was sized. Arial's cell is 1.15 em, so the em size is
// 20/23 of the cell; two bold digits then fit the 22-pixel fields.
QFont systemFont(int cellHeight);

} // namespace naksuri
