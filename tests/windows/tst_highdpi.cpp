// SPDX-License-Identifier: MIT
// The windows on a high-density screen. They are laid out in 96-dpi pixels and
// Qt scales them, so at a scale factor of 2 every client area is exactly twice
// its size in device pixels as the X server sees it, and the time fields,
// scaled with their fonts, still show both digits whole. The windows stand
// where they do at 100 %: the main window centred by its outer frame, help
// 4 design pixels above it and about 4 below, in the X server's pixels.
//
// The scale comes from NAKSURI_TEST_SCALE (Qt's scale factor, 2 unless set)
// or, with NAKSURI_TEST_XFT_DPI, from the X resource Xft.dpi as desktops set
// it; ctest runs this test at 200 %, at 150 % and at Xft.dpi 192.
#include "components/MaskEdit.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/WindowsLeft.h"
#include "tests/support/XWindow.h"
#include "windows/TAboutBox.h"
#include "windows/TPaaLomake.h"
#include "windows/Tohjet.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <memory>

using namespace naksuri;

namespace {

// The scale this run is at: QT_SCALE_FACTOR, or Xft.dpi / 96.
qreal scaleFactor()
{
    if (qEnvironmentVariableIsSet("NAKSURI_TEST_XFT_DPI"))
        return qEnvironmentVariableIntValue("NAKSURI_TEST_XFT_DPI") / 96.0;
    return qEnvironmentVariableIsSet("NAKSURI_TEST_SCALE")
               ? qEnvironmentVariable("NAKSURI_TEST_SCALE").toDouble()
               : 2.0;
}

QSize scaled(QSize size)
{
    return {qRound(size.width() * scaleFactor()), qRound(size.height() * scaleFactor())};
}

// The client area's size as xwininfo reports it for the window's own X window.
QSize xClientSize(const QWidget& window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-id"), QString::number(window.winId())});
    if (!xwininfo.waitForFinished(5000) || xwininfo.exitCode() != 0)
        return {};
    const QString out = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    const auto number = [&out](const char* key) {
        const QRegularExpression line(QStringLiteral("^\\s*%1:\\s*(\\d+)$").arg(QLatin1String(key)),
                                      QRegularExpression::MultilineOption);
        return line.match(out).captured(1).toInt();
    };
    return {number("Width"), number("Height")};
}

// The part of a line edit that its text is drawn in, in the widget's own
// pixels: what QLineEdit::paintEvent lays the text into (style contents rect,
// less the text margins and its fixed 2-pixel horizontal margin).
QRect textArea(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    constexpr int horizontalMargin = 2;
    return contents.marginsRemoved(edit.textMargins())
        .adjusted(horizontalMargin, 0, -horizontalMargin, 0);
}

} // namespace

class tst_HighDpi : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindows> m_windows;

    QWidget* windowByName(const QString& name) const
    {
        if (name == QLatin1String("main"))
            return &m_windows->main;
        if (name == QLatin1String("help"))
            return &m_windows->help;
        return &m_windows->about;
    }

public:
    // Runs before the application object exists, which reads the variable.
    static void initMain()
    {
        if (qEnvironmentVariableIsSet("NAKSURI_TEST_XFT_DPI")) {
            // On the test's own desktop, as a desktop session sets it.
            const QByteArray command =
                "printf 'Xft.dpi: %d\\n' " + qgetenv("NAKSURI_TEST_XFT_DPI") + " | xrdb -merge";
            if (std::system(command.constData()) != 0)
                qFatal("xrdb failed");
        } else {
            qputenv("QT_SCALE_FACTOR", QByteArray::number(scaleFactor()));
        }
    }

private slots:
    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Naksuri"));
        m_windows = std::make_unique<ProgramWindows>();
        for (const char* name : {"main", "help", "about"}) {
            QWidget* window = windowByName(QLatin1String(name));
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        QCOMPARE(m_windows->main.windowHandle()->devicePixelRatio(), scaleFactor());
    }

    void cleanupTestCase()
    {
        m_windows.reset();
        verifyNoWindowLeft();
    }

    // Centred by the outer frame, and help and about placed by the frames as
    // at 100 %, in the X server's pixels; Qt's idea of each place agrees.
    void placementByOuterFrames()
    {
        m_windows->help.hide();
        m_windows->about.hide();
        const QSize screen = XWindow::screenSize();
        const QRect main = XWindow::outerFrame(m_windows->main);
        QTRY_COMPARE(XWindow::outerFrame(m_windows->main).topLeft(),
                     QPoint(std::max(0, (screen.width() - main.width()) / 2),
                            std::max(0, (screen.height() - main.height()) / 2)));
        QTRY_VERIFY(!isBeingPlaced(m_windows->main));
        VERIFY_STEP(ProgramWindows::verifyQtAgrees(m_windows->main));

        // Opened after the user moved the main window, to an odd place that
        // Qt's own pixels cannot name at this scale.
        VERIFY_STEP(m_windows->moveMainTo({301, 457}));
        const int gap = qRound(4 * scaleFactor());
        m_windows->main.HelpClick();
        VERIFY_STEP(m_windows->waitForHelpPlaced());
        const QRect helpFrame = XWindow::outerFrame(m_windows->help);
        QCOMPARE(helpFrame.bottom() + 1 + gap, XWindow::outerFrame(m_windows->main).top());
        QCOMPARE(helpFrame.left(), 301);
        VERIFY_STEP(ProgramWindows::verifyQtAgrees(m_windows->help));

        m_windows->help.Button1Click();
        const QRect mainFrame = XWindow::outerFrame(m_windows->main);
        QTRY_COMPARE(XWindow::outerFrame(m_windows->about).topLeft(),
                     QPoint(mainFrame.left(), mainFrame.bottom() + 1 + gap));
        QTRY_VERIFY(!isBeingPlaced(m_windows->about));
        VERIFY_STEP(ProgramWindows::verifyQtAgrees(m_windows->about));
    }

    void clientAreaInDevicePixels_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("size");
        QTest::newRow("main window, 113x20") << "main" << QSize(113, 20);
        QTest::newRow("help window, 173x135") << "help" << QSize(173, 135);
        QTest::newRow("about window, 298x223") << "about" << QSize(298, 223);
    }

    void clientAreaInDevicePixels()
    {
        QFETCH(QString, window);
        QFETCH(QSize, size);
        const QWidget& shown = *windowByName(window);
        QCOMPARE(shown.size(), size);
        // Qt rounds the scaled size, and may round it either way.
        const QSize device = xClientSize(shown);
        QVERIFY2(
            std::abs(device.width() - scaled(size).width()) <= 1 &&
                std::abs(device.height() - scaled(size).height()) <= 1,
            qPrintable(
                QStringLiteral("%1x%2 device pixels").arg(device.width()).arg(device.height())));
    }

    // Both digits fit across the field's text area, measured in the widget's
    // pixels and in device pixels with the font at the size it is drawn with
    // there (hinting at the larger size may widen glyphs). Vertically, the
    // digits lie within the part of the field that the window shows: the time
    // fields are taller than the client area and cut off at its bottom edge.
    void fieldsShowBothDigits_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::newRow("main window, minutes") << "main"
                                              << "MaskEdit1";
        QTest::newRow("main window, seconds") << "main"
                                              << "MaskEdit2";
        QTest::newRow("help window, sample minutes") << "help"
                                                     << "MaskEdit1";
        QTest::newRow("help window, sample seconds") << "help"
                                                     << "MaskEdit2";
    }

    void fieldsShowBothDigits()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QWidget& shown = *windowByName(window);
        const auto* edit = shown.findChild<QLineEdit*>(field);
        QVERIFY(edit);

        const QRect area = textArea(*edit);
        const QFontMetricsF metrics(edit->font(), edit);
        const QString digits = QStringLiteral("00");
        QVERIFY2(metrics.horizontalAdvance(digits) <= area.width(),
                 qPrintable(QStringLiteral("\"00\" is %1 px wide, the text area %2 px")
                                .arg(metrics.horizontalAdvance(digits))
                                .arg(area.width())));

        QFont deviceFont = edit->font();
        if (deviceFont.pixelSize() > 0)
            deviceFont.setPixelSize(qRound(deviceFont.pixelSize() * scaleFactor()));
        else
            deviceFont.setPointSizeF(deviceFont.pointSizeF() * scaleFactor());
        const QFontMetricsF deviceMetrics(deviceFont, edit);
        QVERIFY2(deviceMetrics.horizontalAdvance(digits) <= area.width() * scaleFactor(),
                 qPrintable(QStringLiteral("\"00\" is %1 device px wide, the text area %2")
                                .arg(deviceMetrics.horizontalAdvance(digits))
                                .arg(area.width() * scaleFactor())));

        // The text line is centred in the text area, as QLineEdit draws it.
        const qreal top = area.top() + (area.height() - metrics.height()) / 2;
        const QRectF ink = metrics.tightBoundingRect(digits).translated(0, top + metrics.ascent());
        const QRect visible =
            QRect(edit->mapTo(&shown, QPoint(0, 0)), edit->size()).intersected(shown.rect());
        const QRectF visibleInField = QRectF(visible).translated(-edit->pos());
        QVERIFY2(ink.top() >= visibleInField.top() && ink.bottom() <= visibleInField.bottom(),
                 qPrintable(QStringLiteral("digits from y %1 to %2, the field shows y %3 to %4")
                                .arg(ink.top())
                                .arg(ink.bottom())
                                .arg(visibleInField.top())
                                .arg(visibleInField.bottom())));
    }
};

QTEST_MAIN(tst_HighDpi)
#include "tst_highdpi.moc"
