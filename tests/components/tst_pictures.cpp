// SPDX-License-Identifier: MIT
#include "resources/Pictures.h"

#include <QImage>
#include <QTest>

using naksuri::Glyph;

namespace {

// Olive is the glyphs' key colour: it must never reach the screen.
bool showsOlive(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The mask drops the alpha byte, so olive is found at any opacity above 0: red 0x80,
            // green 0x80, blue 0. Fully transparent pixels may keep the colour, since they do not
            // show.
            if (qAlpha(p) != 0 && (p & 0xFFFFFF) == 0x808000)
                return true;
        }
    }
    return false;
}

bool transparentCorners(const QImage& image)
{
    // The last column and row are one less than the size. The image must not be empty, or there
    // would be no corner to read.
    const int r = image.width() - 1;
    const int b = image.height() - 1;
    return qAlpha(image.pixel(0, 0)) == 0 && qAlpha(image.pixel(r, 0)) == 0 &&
           qAlpha(image.pixel(0, b)) == 0 && qAlpha(image.pixel(r, b)) == 0;
}

// Counts only full opacity, so half-transparent edge pixels are left out. The comparison adds 1 or
// 0 for each pixel.
int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) == 255;
    }
    return count;
}

} // namespace

class tst_Pictures : public QObject
{
    Q_OBJECT

private slots:
    void eggIconHasItsThreeSizes()
    {
        const QIcon icon = naksuri::eggIcon();
        const QList<QSize> sizes = icon.availableSizes();
        for (int side : {16, 32, 48}) {
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
            const QImage image = icon.pixmap(side).toImage();
            QVERIFY(transparentCorners(image));
            // More than a third must be solid, which an empty or nearly empty picture fails.
            // Integer division makes the limits 85 pixels at side 16, 341 at 32 and 768 at 48.
            QVERIFY(opaquePixels(image) > side * side / 3);
        }
    }

    void glyphs_data()
    {
        QTest::addColumn<Glyph>("glyph");
        QTest::newRow("sound") << Glyph::Sound;
        QTest::newRow("help") << Glyph::Help;
        QTest::newRow("start") << Glyph::Start;
        QTest::newRow("stop") << Glyph::Stop;
    }

    void glyphs()
    {
        QFETCH(Glyph, glyph);
        // Two 16 by 16 pictures side by side: the normal one in the left half, the disabled one in
        // the right.
        const QImage bitmap = naksuri::glyphBitmap(glyph).toImage();
        QCOMPARE(bitmap.size(), QSize(32, 16));
        // The button frames reach the top-left corner; the bottom row is background.
        QCOMPARE(qAlpha(bitmap.pixel(0, 15)), 0);
        QCOMPARE(qAlpha(bitmap.pixel(31, 15)), 0);
        // Fewer than 384 of the 512 pixels may be solid. A glyph whose background was not made
        // transparent would go over this.
        QVERIFY(opaquePixels(bitmap) < 32 * 16 * 3 / 4);
        QVERIFY(!showsOlive(bitmap));

        const QImage normal = naksuri::glyphNormal(glyph).toImage();
        QCOMPARE(normal.size(), QSize(16, 16));
        // The single picture must match the left half pixel for pixel, so the two functions cannot
        // drift apart.
        QCOMPARE(normal, bitmap.copy(0, 0, 16, 16));
        QVERIFY(opaquePixels(normal) > 10);
        // The disabled half is drawn too, and differs from the normal one.
        QVERIFY(opaquePixels(bitmap.copy(16, 0, 16, 16)) > 10);
        QVERIFY(bitmap.copy(16, 0, 16, 16) != normal);
    }

    void windowPictures()
    {
        const QImage help = naksuri::helpWindowIcon().pixmap(32).toImage();
        const QImage about = naksuri::programPicture().toImage();
        for (const QImage& image : {help, about}) {
            QCOMPARE(image.size(), QSize(32, 32));
            QVERIFY(transparentCorners(image));
            // Above 341 of the 1024 pixels, the same one-third rule as for the egg icon.
            QVERIFY(opaquePixels(image) > 32 * 32 / 3);
        }
    }

    void okPicture()
    {
        // Small enough that a low limit of 20 solid pixels out of 324 is used, just to prove that
        // something is drawn.
        const QImage ok = naksuri::okPicture().toImage();
        QCOMPARE(ok.size(), QSize(18, 18));
        QVERIFY(transparentCorners(ok));
        QVERIFY(!showsOlive(ok));
        QVERIFY(opaquePixels(ok) > 20);
    }
};

QTEST_MAIN(tst_Pictures)
#include "tst_pictures.moc"
