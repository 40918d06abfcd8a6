// SPDX-License-Identifier: MIT
#include "Pictures.h"

#include <QImage>
#include <QString>

// Resources compiled into a static library are only registered when something
// refers to them, so the pictures register themselves on first use. This must
// stay outside the namespace: the macro declares a global function.
static void registerPictures()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(naksuri_pictures);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace naksuri {

namespace {

QImage load(const char* name)
{
    registerPictures();
    return QImage(QStringLiteral(":/naksuri/") + QLatin1String(name))
        .convertToFormat(QImage::Format_ARGB32);
}

// Bitmaps with a key colour: whatever colour the bottom-left pixel has becomes
// transparent everywhere, so the pictures need no alpha of their own.
QImage loadKeyed(const char* name)
{
    QImage image = load(name);
    if (image.isNull())
        return image;
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return image;
}

const char* glyphFile(Glyph glyph)
{
    switch (glyph) {
    case Glyph::Sound:
        return "glyph_sound.xpm";
    case Glyph::Help:
        return "glyph_help.xpm";
    case Glyph::Start:
        return "glyph_start.xpm";
    case Glyph::Stop:
        return "glyph_stop.xpm";
    }
    return "glyph_help.xpm";
}

} // namespace

QIcon eggIcon()
{
    QIcon icon;
    for (const char* name : {"egg16.xpm", "egg32.xpm", "egg48.xpm"})
        icon.addPixmap(QPixmap::fromImage(load(name)));
    return icon;
}

QPixmap glyphBitmap(Glyph glyph)
{
    return QPixmap::fromImage(loadKeyed(glyphFile(glyph)));
}

QPixmap glyphNormal(Glyph glyph)
{
    return QPixmap::fromImage(loadKeyed(glyphFile(glyph)).copy(0, 0, 16, 16));
}

QIcon helpWindowIcon()
{
    return QIcon(QPixmap::fromImage(load("timer_help.xpm")));
}

QPixmap programPicture()
{
    return QPixmap::fromImage(load("timer_about.xpm"));
}

QPixmap okPicture()
{
    return QPixmap::fromImage(loadKeyed("ok.xpm").copy(0, 0, 18, 18));
}

} // namespace naksuri
