// SPDX-License-Identifier: MIT
#include "Pictures.h"

#include "PictureData.h"

#include <QImage>

namespace naksuri {

namespace {

// Wraps the build-time pixels without copying them; Qt copies on the first
// change, and a pixmap made from it gets its own copy anyway.
QImage image(const PictureData& picture)
{
    return QImage(reinterpret_cast<const uchar*>(picture.pixels), picture.width, picture.height,
                  QImage::Format_ARGB32_Premultiplied);
}

const PictureData& glyphData(Glyph glyph)
{
    switch (glyph) {
    case Glyph::Sound:
        return pictures::glyphSound;
    case Glyph::Help:
        return pictures::glyphHelp;
    case Glyph::Start:
        return pictures::glyphStart;
    case Glyph::Stop:
        return pictures::glyphStop;
    }
    return pictures::glyphHelp;
}

} // namespace

QIcon eggIcon()
{
    QIcon icon;
    for (const PictureData* egg : {&pictures::egg16, &pictures::egg32, &pictures::egg48})
        icon.addPixmap(QPixmap::fromImage(image(*egg)));
    return icon;
}

QPixmap glyphBitmap(Glyph glyph)
{
    return QPixmap::fromImage(image(glyphData(glyph)));
}

QPixmap glyphNormal(Glyph glyph)
{
    return QPixmap::fromImage(image(glyphData(glyph)).copy(0, 0, 16, 16));
}

QIcon helpWindowIcon()
{
    return QIcon(QPixmap::fromImage(image(pictures::timerHelp)));
}

QPixmap programPicture()
{
    return QPixmap::fromImage(image(pictures::timerAbout));
}

QPixmap okPicture()
{
    return QPixmap::fromImage(image(pictures::ok).copy(0, 0, 18, 18));
}

} // namespace naksuri
