// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPixmap>

class QAbstractButton;
class QLabel;

namespace naksuri {

// The button glyphs are drawn for a light face: their ink is black. On a face
// darker than the palette's text (a dark or dark high-contrast look) black ink
// would all but vanish, so there it is drawn in the text colour, as the
// button's caption would be; every other pixel (outlines, bevels, staff) keeps
// its colour. On a light face the glyph is left exactly as drawn.
QPixmap inkedGlyph(const QPixmap& glyph, const QColor& ground, const QColor& text);

// Shows a glyph on a button (its face and caption colours) or on a picture
// label (the window's), inked for the control's palette now and again whenever
// that palette changes, as when the desktop's look changes while it runs.
void showGlyph(QAbstractButton& button, const QPixmap& glyph);
void showGlyph(QLabel& picture, const QPixmap& glyph);

} // namespace naksuri
