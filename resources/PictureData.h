// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace naksuri {

// A picture decoded at build time: premultiplied ARGB32 pixels, row by row.
struct PictureData
{
    int width;
    int height;
    const std::uint32_t* pixels;
};

// Made from resources/pictures/*.xpm when the program is built. The glyphs and
// the check mark have their key colour already made transparent.
namespace pictures {
extern const PictureData egg16, egg32, egg48;
extern const PictureData glyphSound, glyphHelp, glyphStart, glyphStop;
extern const PictureData timerHelp, timerAbout, ok;
} // namespace pictures

} // namespace naksuri
