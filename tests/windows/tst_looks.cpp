// SPDX-License-Identifier: MIT
// Every window readable in each look a desktop gives it: each text stands out
// from its ground by WCAG's 4.5 : 1, each button glyph and help picture from
// the face it is drawn on by 3 : 1, read from the pixels the X server shows.
//
// ctest runs this once per look, named by NAKSURI_TEST_LOOK:
// - unset: the look of the test desktop, Qt's own light one;
// - gtk: Qt's GTK platform theme with the GTK_THEME ctest sets beside it
//   (Adwaita:dark, HighContrast, HighContrast:dark);
// - dark-palette: a dark palette the test sets as the application's while the
//   main window counts down and the help and about windows are hidden, as a
//   desktop's change of look reaches a running program.
#include "WindowsTest.h"
#include "resources/Pictures.h"
#include "tests/support/ModalBox.h"
#include "tests/support/ProgramWindows.h"
#include "windows/TAboutBox.h"
#include "windows/TPaaLomake.h"
#include "windows/Tohjet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace naksuri;

namespace {

QString look()
{
    return qEnvironmentVariable("NAKSURI_TEST_LOOK");
}

// Fields and buttons are read inside their frames; labels whole.
constexpr int Frame = 2;
constexpr int ButtonFrame = 3;

double luminance(QRgb colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

// WCAG's contrast ratio, 1 to 21.
double contrast(QRgb a, QRgb b)
{
    // The list form returns values: the pair form would return references to
    // the two temporaries.
    const auto [dark, light] = std::minmax({luminance(a), luminance(b)});
    return (light + 0.05) / (dark + 0.05);
}

QString hex(QRgb colour)
{
    return QColor(colour).name();
}

// A control as the readings name it.
QString nameOf(const QWidget& control)
{
    if (!control.objectName().isEmpty())
        return control.objectName();
    const auto* button = qobject_cast<const QAbstractButton*>(&control);
    return button ? button->text().remove(u'&') + QStringLiteral(" button") : QString();
}

struct Reading
{
    QString what;
    double ratio = 0;
    QRgb ink = 0;
    QRgb ground = 0;

    QString describe() const
    {
        return QStringLiteral("%1 %2 on %3: %4")
            .arg(what, hex(ink), hex(ground))
            .arg(ratio, 0, 'f', 2);
    }
};

// The window's pixels as the X server has them: what the user sees. (Read
// from the window itself, not from the screen's root, which XWayland leaves
// empty.)
QImage shownPixels(const QWidget& window)
{
    return window.screen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Waits until the window's last paint has reached the X server.
void waitUntilShown(QWidget& window)
{
    const auto painted = [&window] {
        return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(shownPixels(window) == painted(), "the window never showed its paint",
                              10000);
}

// The part of a control no other control covers (those made after it stack
// above it), in its window's pixels, less `inset` on every side (a field's or
// button's frame).
QRegion visibleArea(const QWidget& control, int inset)
{
    QRegion visible = control.geometry().adjusted(inset, inset, -inset, -inset);
    const QObjectList& siblings = control.parentWidget()->children();
    for (qsizetype i = siblings.indexOf(&control) + 1; i < siblings.size(); ++i) {
        const auto* above = qobject_cast<const QWidget*>(siblings.at(i));
        if (above && above->isVisible())
            visible -= above->geometry();
    }
    visible &= control.parentWidget()->rect();
    return visible.translated(control.parentWidget()->mapTo(control.window(), QPoint(0, 0)));
}

// A text: its ground is the colour most of its area shows, its ink the pixel
// that stands out most from that ground (a glyph stem's full cover).
Reading readText(const QImage& shown, const QWidget& control, int inset)
{
    QHash<QRgb, int> counts;
    std::vector<QRgb> pixels;
    for (const QRect& rect : visibleArea(control, inset)) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                pixels.push_back(shown.pixel(x, y));
    }
    for (QRgb pixel : pixels)
        ++counts[pixel];
    Reading reading{nameOf(control)};
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most)
            most = it.value(), reading.ground = it.key();
    }
    for (QRgb pixel : pixels) {
        if (contrast(pixel, reading.ground) > reading.ratio)
            reading.ratio = contrast(pixel, reading.ground), reading.ink = pixel;
    }
    return reading;
}

// A field's selection, which must be seen (3 : 1 against the field's ground,
// read at its inner corner inside the focus frame, where no text is); its ink
// is the selected text.
Reading readSelection(const QImage& shown, const QWidget& field)
{
    const QPoint inner = field.mapTo(field.window(), QPoint(Frame + 1, Frame + 1));
    const QRgb base = shown.pixel(inner);
    QHash<QRgb, int> counts;
    for (const QRect& rect : visibleArea(field, Frame)) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (shown.pixel(x, y) != base)
                    ++counts[shown.pixel(x, y)];
    }
    Reading reading{field.objectName() + QStringLiteral(" selected")};
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most)
            most = it.value(), reading.ground = it.key();
    }
    // The selected text: within the selection's bounds, so that the focus
    // frame around it does not count.
    QRect selection;
    for (const QRect& rect : visibleArea(field, Frame)) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (shown.pixel(x, y) == reading.ground)
                    selection |= QRect(x, y, 1, 1);
    }
    double text = 0;
    for (int y = selection.top(); y <= selection.bottom(); ++y) {
        for (int x = selection.left(); x <= selection.right(); ++x) {
            if (contrast(shown.pixel(x, y), reading.ground) > text)
                text = contrast(shown.pixel(x, y), reading.ground), reading.ink = shown.pixel(x, y);
        }
    }
    reading.ratio = contrast(reading.ground, base);
    reading.what += QStringLiteral(" (text %1 on the selection: %2)")
                        .arg(hex(reading.ink))
                        .arg(text, 0, 'f', 2);
    reading.ink = reading.ground;
    reading.ground = base;
    return reading;
}

// A glyph drawn for a light face: its ink is its black pixels. Found where
// its ink shows one colour throughout, read against the pixels of the face
// showing through beside the ink (the median by luminance).
Reading readGlyph(const QImage& shown, const QWidget& control, const QImage& glyph)
{
    const QPoint origin = control.mapTo(control.window(), QPoint(0, 0));
    std::vector<QPoint> ink;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (glyph.pixel(x, y) == qRgb(0, 0, 0))
                ink.emplace_back(x, y);

    Reading reading{nameOf(control)};
    QPoint at;
    int best = -1;
    for (int dy = 0; dy <= control.height() - glyph.height(); ++dy) {
        for (int dx = 0; dx <= control.width() - glyph.width(); ++dx) {
            QHash<QRgb, int> counts;
            for (QPoint p : ink)
                ++counts[shown.pixel(origin + QPoint(dx, dy) + p)];
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                if (it.value() > best)
                    best = it.value(), reading.ink = it.key(), at = QPoint(dx, dy);
            }
        }
    }
    std::vector<QRgb> face;
    const QRect inGlyph(QPoint(0, 0), glyph.size());
    for (QPoint p : ink) {
        for (QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint beside = p + step;
            if (!inGlyph.contains(beside) || qAlpha(glyph.pixel(beside)) == 0)
                face.push_back(shown.pixel(origin + at + beside));
        }
    }
    std::sort(face.begin(), face.end(), [](QRgb a, QRgb b) { return luminance(a) < luminance(b); });
    reading.ground = face[face.size() / 2];
    reading.ratio = contrast(reading.ink, reading.ground);
    return reading;
}

// What a window row checks: its texts with the frame each is inset by, and
// its glyphs with the picture each shows.
struct Checked
{
    std::vector<std::pair<QWidget*, int>> texts;
    std::vector<std::pair<QWidget*, QImage>> glyphs;
    std::vector<QWidget*> selections = {};
};

QImage buttonGlyph(Glyph glyph)
{
    return glyphNormal(glyph).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage pictureGlyph(Glyph glyph, const QWidget& picture)
{
    return glyphBitmap(glyph).toImage().convertToFormat(QImage::Format_ARGB32).copy(picture.rect());
}

// A dark palette as a desktop's dark look gives one: light texts on dark grounds.
QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    dark.setColor(QPalette::Mid, QColor(0x28, 0x28, 0x28));
    dark.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

} // namespace

class tst_Looks : public WindowsTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyTextAndGlyphStandsOut_data();
    void everyTextAndGlyphStandsOut();

private:
    void verifyReadable(const QString& name, QWidget& window, const Checked& checked);
};

void tst_Looks::initTestCase()
{
    WindowsTest::initTestCase();
    // A look asked of the GTK platform theme must have come from it: Qt
    // falls back to its own plain look, silently, when the theme is missing.
    if (look() == QLatin1String("gtk")) {
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY2(maps.readAll().contains("libqgtk3.so"), "Qt's GTK platform theme is not loaded");
    }
    // A steady caret, so that the screen settles; the pointer out of the
    // way, so that no hint covers a control.
    QApplication::setCursorFlashTime(0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCursor::setPos(screen.bottomRight());
}

void tst_Looks::init()
{
    WindowsTest::init();
    VERIFY_STEP(m_windows->showMain());
    if (look() == QLatin1String("dark-palette")) {
        // The look changes while a countdown runs, with help and about hidden
        // (and their controls long made), and the main window's start and
        // sound buttons hidden; the countdown is then stopped to bring them back.
        m_windows->start("05", "00");
        m_windows->tick();
        QVERIFY(m_main->seis->isVisible());
        QApplication::setPalette(darkPalette());
        QCOMPARE(m_windows->minutes(), QStringLiteral("04"));
        m_main->seis->click();
        QVERIFY(m_main->alkaa->isVisible());
    }
}

void tst_Looks::cleanup()
{
    if (look() == QLatin1String("dark-palette"))
        QApplication::setPalette(QPalette());
    WindowsTest::cleanup();
}

void tst_Looks::verifyReadable(const QString& name, QWidget& window, const Checked& checked)
{
    VERIFY_STEP(waitUntilShown(window));
    const QImage shown = shownPixels(window);
    QStringList readings;
    QStringList faults;
    for (const auto& [control, inset] : checked.texts) {
        const Reading text = readText(shown, *control, inset);
        readings << text.describe();
        if (text.ratio < 4.5)
            faults << text.describe();
    }
    for (const auto& [control, glyph] : checked.glyphs) {
        if (!control->isVisible())
            continue;
        const Reading drawn = readGlyph(shown, *control, glyph);
        readings << drawn.describe();
        if (drawn.ratio < 3)
            faults << drawn.describe();
    }
    for (QWidget* field : checked.selections) {
        const Reading selection = readSelection(shown, *field);
        readings << selection.describe();
        if (selection.ratio < 3)
            faults << selection.describe();
    }
    qInfo().noquote() << QStringLiteral("%1 in the %2 look: %3")
                             .arg(name, look().isEmpty() ? QStringLiteral("desktop's") : look(),
                                  readings.join(QStringLiteral("; ")));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("too little contrast: ") +
                                          faults.join(QStringLiteral("; "))));
}

void tst_Looks::everyTextAndGlyphStandsOut_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << QStringLiteral("main");
    QTest::newRow("help window") << QStringLiteral("help");
    QTest::newRow("about window") << QStringLiteral("about");
    QTest::newRow("error box") << QStringLiteral("error box");
}

void tst_Looks::everyTextAndGlyphStandsOut()
{
    QFETCH(QString, window);
    TPaaLomake& main = *m_main;
    if (window == QLatin1String("main")) {
        // Stopped, as it starts: the minutes field selected.
        QVERIFY(main.MaskEdit1->hasSelectedText());
        VERIFY_STEP(verifyReadable(window, main,
                                   {{{main.MaskEdit2, Frame}, {main.Label3, 0}},
                                    {{main.alkaa, buttonGlyph(Glyph::Start)},
                                     {main.WavFile, buttonGlyph(Glyph::Sound)},
                                     {main.Help, buttonGlyph(Glyph::Help)}},
                                    {main.MaskEdit1}}));
        // Counting: the digits the user watches.
        m_windows->start("05", "00");
        m_windows->tick();
        QVERIFY(!main.MaskEdit1->hasSelectedText());
        verifyReadable(
            window + QStringLiteral(" counting"), main,
            {{{main.MaskEdit1, Frame}, {main.MaskEdit2, Frame}, {main.Label3, 0}},
             {{main.seis, buttonGlyph(Glyph::Stop)}, {main.Help, buttonGlyph(Glyph::Help)}}});
    } else if (window == QLatin1String("help")) {
        main.HelpClick();
        VERIFY_STEP(m_windows->waitForHelpPlaced());
        Tohjet& help = *m_help;
        verifyReadable(window, help,
                       {{{help.Label1, 0},
                         {help.Label2, 0},
                         {help.Label3, 0},
                         {help.Label4, 0},
                         {help.Label6, 0},
                         {help.Label9, 0},
                         {help.MaskEdit1, Frame},
                         {help.MaskEdit2, Frame},
                         {help.BitBtn1, ButtonFrame},
                         {help.Button1, ButtonFrame}},
                        {{help.Image1, pictureGlyph(Glyph::Start, *help.Image1)},
                         {help.Image2, pictureGlyph(Glyph::Stop, *help.Image2)},
                         {help.Image3, pictureGlyph(Glyph::Sound, *help.Image3)}}});
    } else if (window == QLatin1String("about")) {
        main.HelpClick();
        VERIFY_STEP(m_windows->waitForHelpPlaced());
        m_help->Button1Click();
        QVERIFY(QTest::qWaitForWindowExposed(m_about));
        TAboutBox& about = *m_about;
        verifyReadable(window, about,
                       {{{about.ProductName, 0},
                         {about.Copyright, 0},
                         {about.Comments, 0},
                         {about.Label1, 0},
                         {about.Label2, 0},
                         {about.OKButton, ButtonFrame}},
                        {}});
    } else {
        // An input error: both fields at zero.
        ModalBox boxes([this, &window](QMessageBox& box) {
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            verifyReadable(window, box,
                           {{{box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")), 0},
                             {box.button(QMessageBox::Ok), ButtonFrame}},
                            {}});
        });
        m_windows->start("00", "00");
        QCOMPARE(boxes.count(), 1);
    }
}

QTEST_MAIN(tst_Looks)
#include "tst_looks.moc"
