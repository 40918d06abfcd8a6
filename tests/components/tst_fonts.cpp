// SPDX-License-Identifier: MIT
#include "components/Fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

// Checks which installed fonts arialFont and uiFont end up with. Each row holds a font with the
// family, pixel size and weight expected of it, and the test compares these with QFontInfo, which
// reports the font actually matched and not the one asked for. The rows therefore need Liberation
// Sans and DejaVu Sans on the machine.
class tst_Fonts : public QObject
{
    Q_OBJECT

private slots:
    void resolvesToTheInstalledFamily_data();
    void resolvesToTheInstalledFamily();
};

void tst_Fonts::resolvesToTheInstalledFamily_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    const QString arial = QStringLiteral("Liberation Sans");
    const QString ui = QStringLiteral("DejaVu Sans");
    QTest::newRow("Arial bold 13 (main window)")
        << naksuri::arialFont(13, true) << arial << 13 << true;
    QTest::newRow("Arial bold 16 (colon)") << naksuri::arialFont(16, true) << arial << 16 << true;
    QTest::newRow("Arial regular 21") << naksuri::arialFont(21, false) << arial << 21 << false;
    QTest::newRow("UI bold 16 (seconds field)") << naksuri::uiFont(16, true) << ui << 16 << true;
    QTest::newRow("UI regular 11") << naksuri::uiFont(11, false) << ui << 11 << false;
    // QFont accepts no pixel size of 0, so a request for 0 has to come out as 1.
    QTest::newRow("no size: smallest, not an error")
        << naksuri::uiFont(0, false) << ui << 1 << false;
}

void tst_Fonts::resolvesToTheInstalledFamily()
{
    QFETCH(QFont, font);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    const QFontInfo resolved(font);
    QCOMPARE(resolved.family(), family);
    QCOMPARE(resolved.pixelSize(), pixelSize);
    QCOMPARE(resolved.bold(), bold);
}

QTEST_MAIN(tst_Fonts)
#include "tst_fonts.moc"
