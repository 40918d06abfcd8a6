// SPDX-License-Identifier: MIT
#include "GlyphInk.h"

#include <QAbstractButton>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <cmath>

namespace naksuri {

namespace {

// The relative luminance of a colour, as readability is judged by.
double luminance(const QColor& colour)
{
    // Undoes the sRGB curve for a channel from 0 to 1, so 0.5 becomes about 0.21. The weights
    // below add up to 1, which puts black at 0 and white at 1.
    const auto linear = [](float channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

// Keeps one control's glyph inked for the control's palette.
class GlyphFollower : public QObject
{
public:
    GlyphFollower(QWidget& control, const QPixmap& glyph, QPalette::ColorRole ground,
                  QPalette::ColorRole text)
        : QObject(&control), m_control(control), m_glyph(glyph), m_ground(ground), m_text(text)
    {
        control.installEventFilter(this);
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Sent for a palette of the control's own, its window's or the
        // application's, hidden or shown.
        if (watched == &m_control && event->type() == QEvent::PaletteChange)
            show();
        return QObject::eventFilter(watched, event);
    }

private:
    void show()
    {
        const QPalette& palette = m_control.palette();
        const QPixmap inked = inkedGlyph(m_glyph, palette.color(m_ground), palette.color(m_text));
        // A button takes the pixmap as its icon, a label as its picture; the two overloads of
        // showGlyph admit no other control.
        if (auto* button = qobject_cast<QAbstractButton*>(&m_control))
            button->setIcon(inked);
        else if (auto* label = qobject_cast<QLabel*>(&m_control))
            label->setPixmap(inked);
    }

    QWidget& m_control;
    // The glyph as drawn, never the inked copy: each palette change starts from black ink again,
    // which an already inked copy would no longer have.
    const QPixmap m_glyph;
    const QPalette::ColorRole m_ground;
    const QPalette::ColorRole m_text;
};

} // namespace

QPixmap inkedGlyph(const QPixmap& glyph, const QColor& ground, const QColor& text)
{
    // Equal luminance also returns the glyph untouched.
    if (luminance(ground) >= luminance(text))
        return glyph;
    // Gives every pixel 32 bits, so that a scan line can be read and written as QRgb values.
    QImage image = glyph.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb ink = text.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Matches fully opaque pure black only; translucent or nearly black pixels stay. The
            // ink is opaque too, as rgb() sets alpha to 255, so it needs no premultiplying.
            if (line[x] == qRgba(0, 0, 0, 255))
                line[x] = ink;
        }
    }
    return QPixmap::fromImage(image);
}

void showGlyph(QAbstractButton& button, const QPixmap& glyph)
{
    // The follower inks and shows the glyph in its constructor, then lives as the button's child
    // until the button is destroyed.
    new GlyphFollower(button, glyph, QPalette::Button, QPalette::ButtonText);
}

void showGlyph(QLabel& picture, const QPixmap& glyph)
{
    new GlyphFollower(picture, glyph, QPalette::Window, QPalette::WindowText);
}

} // namespace naksuri
