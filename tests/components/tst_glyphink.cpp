// SPDX-License-Identifier: MIT
// The button glyphs on light and dark faces: exactly as drawn on a light one,
// their black ink in the text colour on a dark one, and following a control's
// palette as it changes.
#include "components/GlyphInk.h"
#include "resources/Pictures.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace naksuri;

namespace {

constexpr Glyph AllGlyphs[] = {Glyph::Sound, Glyph::Help, Glyph::Start, Glyph::Stop};

QImage pixelsOf(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Where two pictures differ: the pixels of `from` that `to` changed, each
// once, as from → to.
QSet<QPair<QRgb, QRgb>> changes(const QImage& from, const QImage& to)
{
    QSet<QPair<QRgb, QRgb>> changed;
    for (int y = 0; y < from.height(); ++y) {
        for (int x = 0; x < from.width(); ++x) {
            if (from.pixel(x, y) != to.pixel(x, y))
                changed.insert({from.pixel(x, y), to.pixel(x, y)});
        }
    }
    return changed;
}

QPalette withColours(QPalette::ColorRole ground, QColor groundColour, QPalette::ColorRole text,
                     QColor textColour)
{
    QPalette palette;
    palette.setColor(ground, groundColour);
    palette.setColor(text, textColour);
    return palette;
}

} // namespace

class tst_GlyphInk : public QObject
{
    Q_OBJECT

private slots:
    void inkFollowsTheFace_data();
    void inkFollowsTheFace();
    void controlsFollowTheirPalette();
};

void tst_GlyphInk::inkFollowsTheFace_data()
{
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("inked");
    // Qt's own light look, and a light theme whose text is not quite black.
    QTest::newRow("light face, black text")
        << QColor(0xef, 0xef, 0xef) << QColor(Qt::black) << false;
    QTest::newRow("light face, dark grey text")
        << QColor(0xf6, 0xf5, 0xf4) << QColor(0x2e, 0x34, 0x36) << false;
    QTest::newRow("white face, black text") << QColor(Qt::white) << QColor(Qt::black) << false;
    QTest::newRow("dark face, light text")
        << QColor(0x41, 0x41, 0x41) << QColor(0xf0, 0xf0, 0xf0) << true;
    QTest::newRow("black face, white text") << QColor(Qt::black) << QColor(Qt::white) << true;
}

void tst_GlyphInk::inkFollowsTheFace()
{
    QFETCH(QColor, ground);
    QFETCH(QColor, text);
    QFETCH(bool, inked);
    for (Glyph glyph : AllGlyphs) {
        const QImage drawn = pixelsOf(glyphBitmap(glyph));
        const QImage shown = pixelsOf(inkedGlyph(glyphBitmap(glyph), ground, text));
        QCOMPARE(shown.size(), drawn.size());
        // Only the black ink changes, and only on a dark face; outlines,
        // bevels, staff lines and the transparent key stay as drawn.
        const QSet<QPair<QRgb, QRgb>> expected =
            inked ? QSet<QPair<QRgb, QRgb>>{{qRgb(0, 0, 0), text.rgb()}}
                  : QSet<QPair<QRgb, QRgb>>{};
        QCOMPARE(changes(drawn, shown), expected);
    }
}

void tst_GlyphInk::controlsFollowTheirPalette()
{
    const QPixmap glyph = glyphNormal(Glyph::Start);
    QToolButton button;
    QLabel picture;
    showGlyph(button, glyph);
    showGlyph(picture, glyph);
    const QPalette light = QApplication::palette();
    const auto shownOn = [&] {
        return std::pair(pixelsOf(button.icon().pixmap(glyph.size())), pixelsOf(picture.pixmap()));
    };
    QCOMPARE(shownOn(), std::pair(pixelsOf(glyph), pixelsOf(glyph)));

    // A button is read against its face and caption colours, a picture
    // against its window's: each follows its own pair alone.
    button.setPalette(withColours(QPalette::Button, Qt::black, QPalette::ButtonText, Qt::white));
    picture.setPalette(withColours(QPalette::Window, Qt::black, QPalette::WindowText, Qt::yellow));
    QCOMPARE(shownOn(), std::pair(pixelsOf(inkedGlyph(glyph, Qt::black, Qt::white)),
                                  pixelsOf(inkedGlyph(glyph, Qt::black, Qt::yellow))));

    // Back in a light look, exactly as drawn.
    button.setPalette(light);
    picture.setPalette(light);
    QCOMPARE(shownOn(), std::pair(pixelsOf(glyph), pixelsOf(glyph)));
}

QTEST_MAIN(tst_GlyphInk)
#include "tst_glyphink.moc"
