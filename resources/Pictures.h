// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QPixmap>

namespace naksuri {

enum class Glyph
{
    Sound, // WavFile: music notes on a staff
    Help,  // Help: question mark
    Start, // alkaa: play sign in a button frame
    Stop,  // seis: stop sign in a button frame
};

// The egg, at 16, 32 and 48 pixels: application and main window icon.
QIcon eggIcon();
// The whole 32x16 glyph bitmap (normal look left, disabled look right), with
// the colour of its bottom-left pixel made transparent.
QPixmap glyphBitmap(Glyph glyph);
// The left 16x16 half: what a button shows.
QPixmap glyphNormal(Glyph glyph);
// The help window's icon: the kitchen timer, 32x32.
QIcon helpWindowIcon();
// The about window's program picture, 32x32.
QPixmap programPicture();
// The green check mark of an OK button, 18x18.
QPixmap okPicture();

} // namespace naksuri
