// SPDX-License-Identifier: MIT
#include "Fonts.h"

#include <QStringList>
#include <algorithm>

namespace naksuri {
namespace {

QFont fontOf(const QStringList& families, int pixelHeight, bool bold)
{
    QFont font;
    font.setFamilies(families);
    // If none of the families is installed, fontconfig still picks a sans-serif one.
    font.setStyleHint(QFont::SansSerif, QFont::PreferDefault);
    font.setPixelSize(std::max(1, pixelHeight));
    font.setBold(bold);
    return font;
}

} // namespace

QFont arialFont(int pixelHeight, bool bold)
{
    return fontOf({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")}, pixelHeight, bold);
}

QFont uiFont(int pixelHeight, bool bold)
{
    return fontOf({QStringLiteral("DejaVu Sans")}, pixelHeight, bold);
}

QFont systemFont(int cellHeight)
{
    return arialFont(cellHeight * 20 / 23, true);
}

} // namespace naksuri
