// SPDX-License-Identifier: MIT
// The help window on a real desktop (X server and window manager), opened by
// the real main window: its controls, its placement above the main window as
// the window manager frames it, its stacking and activation, and its keyboard.
#include "WindowsTest.h"
#include "components/Fonts.h"
#include "desktop/StayOnTop.h"
#include "resources/Pictures.h"
#include "tests/support/EditingKeys.h"
#include "tests/support/FileDialogDriver.h"
#include "tests/support/ForeignWindow.h"
#include "tests/support/ModalBox.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/XWindow.h"
#include "windows/Maker.h"
#include "windows/TAboutBox.h"
#include "windows/Tohjet.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <memory>

using namespace naksuri;

using namespace XWindow;

namespace {

QString focusName(const QWidget& window)
{
    return window.focusWidget() ? window.focusWidget()->objectName() : QString();
}

} // namespace

class tst_HelpWindow : public WindowsTest
{
    Q_OBJECT

private slots:
    void windowDefinition();
    void controls_data();
    void controls();
    void pictures();
    void buttons();
    void labelsLieBeneathFields();
    void stayOnTopWithOnlyACloseBoxForTheWindowManager();

    void placement_data();
    void placement();
    void followsMainWindowOnlyWhenOpened();
    void reopeningMovesBackWithoutRaisingOrActivating();
    void closedBeforeFramedLeavesNothingRunning();
    void minimisedComesBackLeavingTheKeyboardToTheTimer();
    void comesBackAsItWasAfterABoxOrTheFileDialog_data();
    void comesBackAsItWasAfterABoxOrTheFileDialog();
    void closedWhileMinimisedComesBackRestored();
    void placedFromAMinimisedMainWindowsLastPlace();

    void tabOrder();
    void keys_data();
    void keys();
    void typingLeavesSampleFieldsAlone_data();
    void typingLeavesSampleFieldsAlone();
    void closeBoxOnlyHides();
    void closedAndOpenedAtOnce();
    void focusSurvivesHiding();
    void hidingHandsTheActivationToTheMainWindow_data();
    void hidingHandsTheActivationToTheMainWindow();
    void hidingAnInactiveWindowLeavesTheActivation();
    void sampleFieldsShowACaret();

private:
    void showMainAt(QPoint frameTopLeft);
    void openHelpAndWait();
    void activateHelp();
    void dragHelpTo(QPoint frameTopLeft);
};

void tst_HelpWindow::showMainAt(QPoint frameTopLeft)
{
    m_windows->showMainFramed();
    if (!QTest::currentTestFailed())
        m_windows->moveMainTo(frameTopLeft);
}

// Clicks the main window's help button and waits for the help window to stand
// above the main window.
void tst_HelpWindow::openHelpAndWait()
{
    QTest::mouseClick(m_main->Help, Qt::LeftButton);
    m_windows->waitForHelpPlaced();
}

// Drags the help window as the user would once it has settled, and waits
// until the program has heard of the drag too.
void tst_HelpWindow::dragHelpTo(QPoint frameTopLeft)
{
    QTRY_VERIFY(!isBeingPlaced(*m_help));
    moveOuterFrameTo(*m_help, frameTopLeft);
    QTRY_COMPARE(outerFrame(*m_help).topLeft(), frameTopLeft);
    VERIFY_STEP(ProgramWindows::verifyQtAgrees(*m_help));
}

void tst_HelpWindow::activateHelp()
{
    m_help->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_help);
}

void tst_HelpWindow::windowDefinition()
{
    QCOMPARE(m_help->windowTitle(), QStringLiteral("Naksurin ohje"));
    QVERIFY(m_help->isHidden());
    QCOMPARE(m_help->minimumSize(), QSize(173, 135));
    QCOMPARE(m_help->maximumSize(), QSize(173, 135));
    QCOMPARE(m_help->windowType(), Qt::Tool);
    QVERIFY(m_help->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!m_help->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!m_help->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(m_help->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(m_help->windowIcon().pixmap(32, 32).toImage(),
             helpWindowIcon().pixmap(32, 32).toImage());
    QCOMPARE(m_help->font().pixelSize(), uiFont(11, false).pixelSize());
    QCOMPARE(m_help->font().family(), uiFont(11, false).family());
    QVERIFY(!m_help->font().bold());
    // Only the listed controls have hints; the window itself has none.
    QVERIFY(m_help->toolTip().isEmpty());
}

void tst_HelpWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("hint");

    const QFont window = uiFont(11, false);
    const QFont a = arialFont(12, true);
    const QFont b = arialFont(21, true);
    const QFont c = arialFont(13, true);
    const QFont d = arialFont(11, true);
    const QString none;
    // clang-format off
    QTest::newRow("Image1: start picture") << "Image1" << QRect(8, 8, 17, 16) << none << window
        << QString::fromUtf8("Voit käynnistää kellon tästä. Muista että numerot eivät saa olla "
                             "nollia. Eikä suurempia kuin 59.");
    QTest::newRow("Image2: stop picture") << "Image2" << QRect(8, 32, 17, 16) << none << window
        << QString::fromUtf8("Voit pysäyttää kellon ja nollata sen.");
    QTest::newRow("Image3: sound picture, no blank before the parenthesis")
        << "Image3" << QRect(8, 56, 17, 17) << none << window
        << QString::fromUtf8("Voit valita äänitiedoston(Wav) joka soi kun kello on nolla.");
    QTest::newRow("Label1") << "Label1" << QRect(32, 8, 100, 15)
        << QString::fromUtf8("Käynnistää kellon") << a << none;
    QTest::newRow("Label2") << "Label2" << QRect(32, 32, 93, 15)
        << QString::fromUtf8("Pysäyttää kellon") << a << none;
    QTest::newRow("Label3") << "Label3" << QRect(32, 56, 135, 15)
        << QString::fromUtf8("Voit valita äänitiedoston") << a << none;
    QTest::newRow("Label4: colon with the maker's notice")
        << "Label4" << QRect(32, 93, 7, 24) << ":" << b << copyrightNotice();
    QTest::newRow("Label6: two blanks before the s")
        << "Label6" << QRect(8, 116, 46, 16) << "min :  s" << c << none;
    QTest::newRow("Label9: one trailing blank") << "Label9" << QRect(32, 80, 59, 14)
        << "ESC Nollaa " << d
        << QString::fromUtf8("Escape (ESC) nollaa kellon kun se on pysähtynyt.");
    QTest::newRow("MaskEdit1: sample minutes") << "MaskEdit1" << QRect(8, 96, 25, 21) << "59"
        << window << "Anna minuutit";
    QTest::newRow("MaskEdit2: sample seconds") << "MaskEdit2" << QRect(40, 96, 25, 21) << "59"
        << window << "Anna sekunnit";
    QTest::newRow("BitBtn1: OK") << "BitBtn1" << QRect(120, 80, 50, 23) << "OK" << window << none;
    QTest::newRow("Button1: about") << "Button1" << QRect(120, 104, 49, 25) << "Tietoja" << window
        << none;
    // clang-format on
}

void tst_HelpWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QFont, font);
    QFETCH(QString, hint);

    auto* control = m_help->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), m_help);
    QCOMPARE(control->font().family(), font.family());
    QCOMPARE(control->font().pixelSize(), font.pixelSize());
    QCOMPARE(control->font().bold(), font.bold());
    QCOMPARE(control->toolTip(), hint);
    // A screen reader gets the hint too: as the description, and as the name
    // of a control that has no text of its own to be known by.
    if (!hint.isEmpty()) {
        QCOMPARE(control->accessibleDescription(), hint);
        if (!qobject_cast<QLabel*>(control) || text.isEmpty())
            QCOMPARE(control->accessibleName(), hint);
    }

    auto* label = qobject_cast<QLabel*>(control);
    if (label && label->pixmap().isNull()) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        // A label takes the size of its text, so nothing is cut off; with
        // Arial's metric twin that is about the designed size.
        QCOMPARE(label->pos(), geometry.topLeft());
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY2(qAbs(label->width() - geometry.width()) <= 4 &&
                     qAbs(label->height() - geometry.height()) <= 3,
                 qPrintable(QStringLiteral("%1x%2").arg(label->width()).arg(label->height())));
        return;
    }
    QCOMPARE(control->geometry(), geometry);
    if (label) {
        QVERIFY(text.isEmpty());
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
        QCOMPARE(field->text(), text);
        QVERIFY(field->isReadOnly());
        QVERIFY(field->inputMask().isEmpty());
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
    } else {
        QFAIL("unexpected kind of control");
    }
}

void tst_HelpWindow::pictures()
{
    const struct
    {
        QLabel* image;
        Glyph glyph;
    } images[] = {{m_help->Image1, Glyph::Start},
                  {m_help->Image2, Glyph::Stop},
                  {m_help->Image3, Glyph::Sound}};
    for (const auto& [image, glyph] : images) {
        // The whole 32x16 bitmap at natural size from the top-left corner; the
        // narrower image cuts it off.
        QCOMPARE(image->pixmap().size(), QSize(32, 16));
        QCOMPARE(image->pixmap().toImage(), glyphBitmap(glyph).toImage());
        QVERIFY(!image->hasScaledContents());
        QCOMPARE(image->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(image->width(), 17);
    }
    // The colon is in the window's text colour, as every other text.
    QCOMPARE(m_help->Label4->palette().color(QPalette::WindowText),
             m_help->palette().color(QPalette::WindowText));
}

void tst_HelpWindow::buttons()
{
    QVERIFY(m_help->BitBtn1->isDefault());
    QCOMPARE(m_help->BitBtn1->icon().pixmap(18, 18).toImage(), okPicture().toImage());
    QCOMPARE(m_help->BitBtn1->iconSize(), QSize(18, 18));
    QVERIFY(!m_help->Button1->isDefault());
    QVERIFY(m_help->Button1->icon().isNull());
}

void tst_HelpWindow::labelsLieBeneathFields()
{
    // The colon touches the minutes field's right column and the unit line its
    // bottom row; the field is drawn over both.
    QCOMPARE(m_help->childAt(32, 100), m_help->MaskEdit1);
    QCOMPARE(m_help->childAt(10, 116), m_help->MaskEdit1);
    QCOMPARE(m_help->childAt(34, 100), m_help->Label4);
}

void tst_HelpWindow::stayOnTopWithOnlyACloseBoxForTheWindowManager()
{
    VERIFY_STEP(showMainAt({500, 500}));
    VERIFY_STEP(openHelpAndWait());
    QVERIFY(isStayOnTop(*m_help));
    QTRY_VERIFY(XWindow::isAbove(*m_help));
    // A fixed size and no maximise box. (Openbox keeps offering to iconify
    // utility windows whatever the hints say.)
    const QStringList actions = allowedActions(*m_help);
    QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")),
             qPrintable(actions.join(' ')));
    for (const char* absent : {"_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                               "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        QVERIFY2(!actions.contains(QLatin1String(absent)), absent);
    m_help->BitBtn1Click();
}

void tst_HelpWindow::placement_data()
{
    QTest::addColumn<QPoint>("mainFrameTopLeft");
    QTest::addColumn<bool>("partlyOffScreen");

    QTest::newRow("middle of the screen") << QPoint(500, 500) << false;
    QTest::newRow("main window low on the screen") << QPoint(20, 980) << false;
    QTest::newRow("main window too close to the top: above the screen, not clamped")
        << QPoint(300, 60) << true;
    QTest::newRow("main window just below the top: help caption bar above the screen")
        << QPoint(300, 150) << true;
    QTest::newRow("main window partly off the left edge") << QPoint(-40, 400) << true;
}

void tst_HelpWindow::placement()
{
    QFETCH(QPoint, mainFrameTopLeft);
    QFETCH(bool, partlyOffScreen);

    // The first opening of a help window that has never been shown, so Qt
    // cannot know its frame yet.
    VERIFY_STEP(showMainAt(mainFrameTopLeft));
    QVERIFY(!m_help->testAttribute(Qt::WA_WState_Created));
    VERIFY_STEP(openHelpAndWait());
    const QRect frame = outerFrame(*m_help);
    QVERIFY2(frame.height() > 135, "the frame includes the caption bar");
    QCOMPARE(frame.bottom() + 1 + 4, outerFrame(*m_main).top());
    QCOMPARE(frame.left(), mainFrameTopLeft.x());
    const QRect screen = m_help->screen()->geometry();
    QCOMPARE(!screen.contains(frame), partlyOffScreen);

    // A second opening after hiding lands on the same place.
    m_help->BitBtn1Click();
    QVERIFY(m_help->isHidden());
    VERIFY_STEP(openHelpAndWait());
    QCOMPARE(outerFrame(*m_help), frame);
    m_help->BitBtn1Click();
}

void tst_HelpWindow::followsMainWindowOnlyWhenOpened()
{
    VERIFY_STEP(showMainAt({500, 500}));
    VERIFY_STEP(openHelpAndWait());
    const QRect first = outerFrame(*m_help);

    // An open help window stays put while the main window is dragged away.
    m_windows->moveMainTo(QPoint(200, 700));
    QCOMPARE(outerFrame(*m_help), first);

    // The next opening, with the window still open, follows it.
    VERIFY_STEP(openHelpAndWait());
    QCOMPARE(outerFrame(*m_help).topLeft().x(), 200);

    // And so does one after the window was hidden.
    m_help->BitBtn1Click();
    m_windows->moveMainTo(QPoint(800, 300));
    VERIFY_STEP(openHelpAndWait());
    QCOMPARE(outerFrame(*m_help).topLeft().x(), 800);
    m_help->BitBtn1Click();
}

void tst_HelpWindow::reopeningMovesBackWithoutRaisingOrActivating()
{
    VERIFY_STEP(showMainAt({500, 500}));
    VERIFY_STEP(openHelpAndWait());

    // The user drags the help window elsewhere, and another stay-on-top window
    // comes to lie over it.
    VERIFY_STEP(dragHelpTo({100, 100}));
    QWidget cover(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    cover.setGeometry(QRect(outerFrame(*m_main).topLeft() - QPoint(0, 100), QSize(200, 90)));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QTRY_VERIFY(stackedAbove(cover, *m_help));
    m_main->activateWindow();
    QTRY_COMPARE(activeXWindow(), m_main->winId());
    QTRY_COMPARE(QApplication::activeWindow(), m_main);

    // Placing the open window only moves it back above the main window.
    m_help->placeAbove();
    QTRY_COMPARE(outerFrame(*m_help), m_windows->helpFrameAbove(outerFrame(*m_main)));
    QVERIFY(stackedAbove(cover, *m_help));
    QCOMPARE(activeXWindow(), m_main->winId());
    QCOMPARE(QApplication::activeWindow(), m_main);

    // So does the whole opening, which leaves the focus in the minutes field.
    VERIFY_STEP(dragHelpTo({100, 100}));
    VERIFY_STEP(openHelpAndWait());
    QVERIFY(m_help->isVisible());
    QVERIFY(stackedAbove(cover, *m_help));
    QTRY_COMPARE(QApplication::activeWindow(), m_main);
    QCOMPARE(activeXWindow(), m_main->winId());
    QCOMPARE(QApplication::focusWidget(), m_main->MaskEdit1);
    cover.hide();
    m_help->BitBtn1Click();
}

// Opened and closed before the window manager has framed it, as a quick user
// on a busy machine can: nothing keeps waiting for a frame that never comes.
void tst_HelpWindow::closedBeforeFramedLeavesNothingRunning()
{
    VERIFY_STEP(showMainAt({500, 500}));
    m_main->Help->click();
    m_help->Button1->click();
    QVERIFY(m_about->isVisible());
    m_about->OKButton->click();
    m_help->BitBtn1->click();
    for (const QWidget* window : {static_cast<QWidget*>(m_help), static_cast<QWidget*>(m_about)}) {
        const QList<QTimer*> timers = window->findChildren<QTimer*>();
        QVERIFY2(std::none_of(timers.cbegin(), timers.cend(),
                              [](const QTimer* timer) { return timer->isActive(); }),
                 qPrintable(window->objectName()));
        QVERIFY2(!isBeingPlaced(*window), qPrintable(window->objectName()));
    }
}

// Minimised with the box some window managers add, the help window comes back
// on F1 like a closed one: at its place, and the keys typed next still go to
// the minutes field. Restoring it from its icon would hand it the keyboard.
void tst_HelpWindow::minimisedComesBackLeavingTheKeyboardToTheTimer()
{
    VERIFY_STEP(showMainAt({500, 500}));
    VERIFY_STEP(openHelpAndWait());
    m_help->showMinimized();
    QTRY_VERIFY(netWmState(*m_help).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
    QTRY_COMPARE(activeXWindow(), m_main->winId());

    QTest::mouseClick(m_main->MaskEdit1, Qt::LeftButton);
    xKeys(QStringLiteral("F1"));
    QTRY_VERIFY(!netWmState(*m_help).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
    VERIFY_STEP(m_windows->waitForHelpPlaced());
    QVERIFY(!m_help->isMinimized());
    QTRY_COMPARE(activeXWindow(), m_main->winId());
    QTRY_COMPARE(QApplication::focusWidget(), m_main->MaskEdit1);
    xType(QStringLiteral("42"));
    QTRY_COMPARE(m_windows->minutes(), QStringLiteral("42"));
    QCOMPARE(activeXWindow(), m_main->winId());
    m_help->BitBtn1Click();
}

void tst_HelpWindow::comesBackAsItWasAfterABoxOrTheFileDialog_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("closedByTheWindowManager");
    QTest::newRow("error box, then OK") << "box" << false;
    QTest::newRow("error box, then the window manager's close") << "box" << true;
    QTest::newRow("file dialog cancelled, then OK") << "dialog" << false;
    QTest::newRow("refused sound file, then the window manager's close") << "refused" << true;
}

// A box or the file dialog lowers the open help window out of the stay-on-top
// layer and raises it again. Closed and opened again afterwards, it is the
// same window as before: out of task lists and pagers, on top, and placed
// above a main window that has moved meanwhile.
void tst_HelpWindow::comesBackAsItWasAfterABoxOrTheFileDialog()
{
    QFETCH(QString, between);
    QFETCH(bool, closedByTheWindowManager);

    VERIFY_STEP(showMainAt({500, 500}));
    VERIFY_STEP(openHelpAndWait());
    if (between == QLatin1String("box")) {
        ModalBox boxes;
        m_windows->start("00", "00");
        QCOMPARE(boxes.count(), 1);
    } else {
        const QTemporaryDir dir;
        const QStringList answer = between == QLatin1String("refused")
                                       ? QStringList{dir.filePath("missing.wav")}
                                       : QStringList{};
        ModalBox boxes;
        FileDialogDriver dialogs({answer});
        m_main->WavFile->click();
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(boxes.count(), answer.isEmpty() ? 0 : 1);
    }
    QTRY_VERIFY(isAbove(*m_help));

    const WId shown = nativeId(*m_help);
    if (closedByTheWindowManager)
        askToClose(*m_help);
    else
        m_help->BitBtn1Click();
    QTRY_VERIFY(m_help->isHidden());
    QTRY_VERIFY(!stackingOrder().contains(shown));

    m_windows->moveMainTo({300, 700});
    QTest::keyClick(m_main->MaskEdit1, Qt::Key_F1);
    VERIFY_STEP(m_windows->waitForHelpPlaced());
    for (const char* mark :
         {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"})
        QTRY_VERIFY2(netWmState(*m_help).contains(QLatin1String(mark)),
                     qPrintable(netWmState(*m_help).join(' ')));
    // The program's own requests go to the window the X server shows.
    QCOMPARE(m_help->winId(), nativeId(*m_help));
    m_help->BitBtn1Click();
}

// Closed while minimised (with its own minimise box, or with the main window's
// on KWin, which hides tool windows with their main window), the help
// window comes back on F1 restored, at its place, and as it was first shown:
// out of task lists and pagers and on top, in the window manager's own record
// too, which its next rewrite of the window's state (minimising it again)
// shows. Closed as a task list closes it, twice over.
void tst_HelpWindow::closedWhileMinimisedComesBackRestored()
{
    VERIFY_STEP(showMainAt({500, 500}));
    VERIFY_STEP(openHelpAndWait());
    if (!m_windows->canMinimise(*m_help))
        QSKIP("this window manager lets no one minimise the help window");
    const QRect placed = outerFrame(*m_help);
    const QMargins extents = frameExtents(*m_help);
    const QStringList marks{QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"),
                            QStringLiteral("_NET_WM_STATE_SKIP_PAGER"),
                            QStringLiteral("_NET_WM_STATE_ABOVE")};

    for (int round = 0; round < 2; ++round) {
        VERIFY_STEP(m_windows->minimiseKeepingMarks(*m_help, marks));
        askToClose(*m_help);
        QTRY_VERIFY(m_help->isHidden());
        VERIFY_STEP(m_windows->restoreMain());
        for (int opening = 0; opening < 2; ++opening) {
            QTest::keyClick(m_main->MaskEdit1, Qt::Key_F1);
            if (opening == 0)
                VERIFY_STEP(
                    ProgramWindows::verifyMappedInPlace(*m_help, placed.topLeft(), extents));
            VERIFY_STEP(m_windows->waitForHelpPlaced());
            QVERIFY(!m_help->isMinimized());
            QVERIFY(!netWmState(*m_help).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
        }
    }
    VERIFY_STEP(m_windows->minimiseKeepingMarks(*m_help, marks));
    m_help->BitBtn1Click();
}

// With the main window minimised, the help window opens above the place where
// the main window stood, as it would above the shown window.
void tst_HelpWindow::placedFromAMinimisedMainWindowsLastPlace()
{
    VERIFY_STEP(showMainAt({400, 600}));
    const QRect mainFrame = outerFrame(*m_main);
    if (!allowedActions(*m_main).contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE")))
        QSKIP("this window manager lets no one minimise the main window");
    m_main->showMinimized();
    QTRY_VERIFY(netWmState(*m_main).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));

    m_main->HelpClick();
    // KWin keeps a program's utility windows out of sight while its main
    // window is minimised; they come back with it, as a task list brings it.
    if (!QTest::qWaitForWindowExposed(m_help, 2000))
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QString::number(nativeId(*m_main))});
    QVERIFY(QTest::qWaitForWindowExposed(m_help));
    QTRY_COMPARE(outerFrame(*m_help), m_windows->helpFrameAbove(mainFrame));
    QTRY_VERIFY(!isBeingPlaced(*m_help));
    m_help->BitBtn1Click();
}

void tst_HelpWindow::tabOrder()
{
    VERIFY_STEP(showMainAt({500, 500}));
    VERIFY_STEP(openHelpAndWait());
    VERIFY_STEP(activateHelp());
    QCOMPARE(focusName(*m_help), QStringLiteral("MaskEdit1"));

    const QStringList forward = {"MaskEdit2", "BitBtn1", "Button1", "MaskEdit1"};
    for (const QString& next : forward) {
        QTest::keyClick(m_help->focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusName(*m_help), next);
    }
    const QStringList backward = {"Button1", "BitBtn1", "MaskEdit2", "MaskEdit1"};
    for (const QString& previous : backward) {
        QTest::keyClick(m_help->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(*m_help), previous);
    }
    // Entering a sample field with Tab selects its text, as in the main window.
    QTest::keyClick(m_help->focusWidget(), Qt::Key_Tab);
    QCOMPARE(m_help->MaskEdit2->selectedText(), QStringLiteral("59"));
    m_help->BitBtn1Click();
}

void tst_HelpWindow::keys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("helpStaysOpen");
    QTest::addColumn<bool>("aboutOpens");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // clang-format off
    QTest::newRow("Enter in the sample minutes presses OK") << "MaskEdit1" << int(Qt::Key_Return) << none << false << false;
    QTest::newRow("Enter in the sample seconds presses OK") << "MaskEdit2" << int(Qt::Key_Return) << none << false << false;
    QTest::newRow("keypad Enter in a sample field presses OK") << "MaskEdit1" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << false;
    QTest::newRow("Enter on OK") << "BitBtn1" << int(Qt::Key_Return) << none << false << false;
    QTest::newRow("Enter on Tietoja opens the about window") << "Button1" << int(Qt::Key_Return) << none << true << true;
    QTest::newRow("Shift+Enter in a sample field does nothing") << "MaskEdit1" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << false;
    QTest::newRow("Ctrl+Enter on OK does nothing") << "BitBtn1" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << false;
    QTest::newRow("Alt+Enter on Tietoja does nothing") << "Button1" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << true << false;
    QTest::newRow("Space on OK") << "BitBtn1" << int(Qt::Key_Space) << none << false << false;
    QTest::newRow("Space on Tietoja opens the about window") << "Button1" << int(Qt::Key_Space) << none << true << true;
    QTest::newRow("Space in a sample field does nothing") << "MaskEdit2" << int(Qt::Key_Space) << none << true << false;
    QTest::newRow("Esc in a sample field does nothing") << "MaskEdit1" << int(Qt::Key_Escape) << none << true << false;
    QTest::newRow("Esc on OK does nothing") << "BitBtn1" << int(Qt::Key_Escape) << none << true << false;
    QTest::newRow("Esc on Tietoja does nothing") << "Button1" << int(Qt::Key_Escape) << none << true << false;
    // clang-format on
}

void tst_HelpWindow::keys()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, helpStaysOpen);
    QFETCH(bool, aboutOpens);

    VERIFY_STEP(showMainAt({500, 500}));
    VERIFY_STEP(openHelpAndWait());
    VERIFY_STEP(activateHelp());
    auto* target = m_help->findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);

    QTest::keyClick(target, Qt::Key(key), modifiers);
    QTRY_COMPARE(m_help->isVisible(), helpStaysOpen);
    QTRY_COMPARE(m_about->isVisible(), aboutOpens);
    QCOMPARE(m_help->MaskEdit1->text(), QStringLiteral("59"));
    QCOMPARE(m_help->MaskEdit2->text(), QStringLiteral("59"));
    m_about->OKButtonClick();
    m_help->BitBtn1Click();
}

void tst_HelpWindow::typingLeavesSampleFieldsAlone_data()
{
    QTest::addColumn<QTestEventList>("events");

    QTestEventList digits;
    digits.addKeyClicks(QStringLiteral("12"));
    QTest::newRow("digits over the selection") << digits;
    QTestEventList letters;
    letters.addKeyClick(Qt::Key_End);
    letters.addKeyClicks(QStringLiteral("ab+-"));
    QTest::newRow("letters and signs at the end") << letters;
    addEditingKeyRows();
}

void tst_HelpWindow::typingLeavesSampleFieldsAlone()
{
    QFETCH(QTestEventList, events);

    QApplication::clipboard()->setText(QStringLiteral("07"));
    for (QLineEdit* field : {m_help->MaskEdit1, m_help->MaskEdit2}) {
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        events.simulate(field);
        QCOMPARE(field->text(), QStringLiteral("59"));
    }
    QVERIFY(m_help->isHidden());
}

void tst_HelpWindow::closeBoxOnlyHides()
{
    VERIFY_STEP(showMainAt({500, 500}));
    VERIFY_STEP(openHelpAndWait());
    VERIFY_STEP(activateHelp());
    QTRY_COMPARE(activeXWindow(), m_help->winId());

    // Alt+F4 through the window manager, which asks the window to close.
    xKeys(QStringLiteral("alt+F4"));
    QTRY_VERIFY(m_help->isHidden());
    QVERIFY(m_main->isVisible());

    // It opens again at the freshly computed place.
    m_windows->moveMainTo(QPoint(300, 600));
    VERIFY_STEP(openHelpAndWait());
    QVERIFY(m_help->isVisible());

    // A close from within the program, as when the application quits, is not
    // refused (that would keep the program from ending), and hides it as well.
    QVERIFY(m_help->close());
    QVERIFY(m_help->isHidden());
}

// Closed and opened again at once, before the window manager has let go of
// the closed window (a user quick on the keys, or a busy machine): each time
// the window comes up, on top and out of task lists and pagers, as when it
// was opened first; and so does the about window it opens.
void tst_HelpWindow::closedAndOpenedAtOnce()
{
    VERIFY_STEP(showMainAt({500, 500}));
    const auto verifyShownWith = [](QWidget& window, const QStringList& marks) {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY2(
            std::all_of(marks.cbegin(), marks.cend(),
                        [&](const QString& mark) { return netWmState(window).contains(mark); }),
            qPrintable(netWmState(window).join(u' ')));
    };
    const QStringList outOfTaskLists{QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"),
                                     QStringLiteral("_NET_WM_STATE_SKIP_PAGER")};
    for (int round = 0; round < 20; ++round) {
        m_main->HelpClick();
        m_help->BitBtn1Click();
        QCoreApplication::processEvents();
        m_main->HelpClick();
        VERIFY_STEP(verifyShownWith(
            *m_help, outOfTaskLists + QStringList{QStringLiteral("_NET_WM_STATE_ABOVE")}));

        m_help->Button1Click();
        m_about->OKButtonClick();
        QCoreApplication::processEvents();
        m_help->Button1Click();
        VERIFY_STEP(verifyShownWith(*m_about, outOfTaskLists));

        m_about->OKButtonClick();
        m_help->BitBtn1Click();
        QCoreApplication::processEvents();
    }
}

void tst_HelpWindow::focusSurvivesHiding()
{
    VERIFY_STEP(showMainAt({500, 500}));
    VERIFY_STEP(openHelpAndWait());
    VERIFY_STEP(activateHelp());
    QTRY_COMPARE(activeXWindow(), m_help->winId());
    m_help->Button1->setFocus(Qt::TabFocusReason);
    xKeys(QStringLiteral("alt+F4"));
    QTRY_VERIFY(m_help->isHidden());

    VERIFY_STEP(openHelpAndWait());
    VERIFY_STEP(activateHelp());
    QCOMPARE(QApplication::focusWidget(), m_help->Button1);
    m_help->BitBtn1Click();
}

void tst_HelpWindow::hidingHandsTheActivationToTheMainWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK clicked") << "click";
    QTest::newRow("Enter in a sample field") << "enter";
    QTest::newRow("Space on OK") << "space";
    QTest::newRow("Alt+F4") << "alt+F4";
}

// The active help window, once hidden, hands the activation to the main
// window, not to whatever program the window manager picks next.
void tst_HelpWindow::hidingHandsTheActivationToTheMainWindow()
{
    QFETCH(QString, how);

    // The user opens help with F1, goes to another program, and comes back by
    // activating the help window: the other program was active more recently
    // than the main window.
    ForeignWindow other;
    VERIFY_STEP(showMainAt({500, 500}));
    QTest::keyClick(m_main->MaskEdit1, Qt::Key_F1);
    QVERIFY(QTest::qWaitForWindowExposed(m_help));
    QVERIFY(other.activate());
    // As a click on it would (a window manager may refuse a program's own
    // request while another program is active).
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QString::number(m_help->winId())});
    QTRY_COMPARE(QApplication::activeWindow(), m_help);
    QTRY_COMPARE(activeXWindow(), m_help->winId());

    if (how == QLatin1String("click")) {
        QTest::mouseClick(m_help->BitBtn1, Qt::LeftButton);
    } else if (how == QLatin1String("enter")) {
        m_help->MaskEdit2->setFocus(Qt::TabFocusReason);
        QTest::keyClick(m_help->MaskEdit2, Qt::Key_Return);
    } else if (how == QLatin1String("space")) {
        m_help->BitBtn1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(m_help->BitBtn1, Qt::Key_Space);
    } else {
        xKeys(how);
    }
    QTRY_VERIFY(m_help->isHidden());
    // Once the window manager has let the window go, any choice of its own is made.
    QTRY_VERIFY(!stackingOrder().contains(m_help->winId()));
    QTRY_COMPARE(activeXWindow(), m_main->winId());
    QTRY_COMPARE(QApplication::activeWindow(), m_main);
    QCOMPARE(QApplication::focusWidget(), m_main->MaskEdit1);
}

// Hidden while another window of the program is active, the help window
// leaves the activation where it is.
void tst_HelpWindow::hidingAnInactiveWindowLeavesTheActivation()
{
    VERIFY_STEP(showMainAt({500, 500}));
    VERIFY_STEP(openHelpAndWait());
    VERIFY_STEP(activateHelp());
    QTest::mouseClick(m_help->Button1, Qt::LeftButton);
    QTRY_COMPARE(QApplication::activeWindow(), m_about);
    QTRY_COMPARE(activeXWindow(), m_about->winId());

    m_help->BitBtn1Click();
    QVERIFY(m_help->isHidden());
    // Once the window manager has let the window go, any choice of its own is made.
    QTRY_VERIFY(!stackingOrder().contains(m_help->winId()));
    QCOMPARE(QApplication::activeWindow(), m_about);
    QCOMPARE(activeXWindow(), m_about->winId());
    m_about->OKButtonClick();
}

// The read-only sample fields show their caret where the cursor is, like any
// edit field, and stay read-only for screen readers.
void tst_HelpWindow::sampleFieldsShowACaret()
{
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0); // a steady caret: no blink phase to race
    const auto restore = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });

    VERIFY_STEP(showMainAt({500, 500}));
    VERIFY_STEP(openHelpAndWait());
    VERIFY_STEP(activateHelp());
    QLineEdit& field = *m_help->MaskEdit1;
    field.setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field.hasFocus());
    field.deselect();
    QList<QImage> atPosition;
    for (int position : {0, 1, 2}) {
        field.setCursorPosition(position);
        atPosition << field.grab().toImage();
    }
    QVERIFY2(atPosition[0] != atPosition[1] && atPosition[1] != atPosition[2],
             "the caret moves with the cursor");
    // Without the focus there is no caret.
    m_help->MaskEdit2->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!field.hasFocus());
    field.setCursorPosition(0);
    const QImage unfocused0 = field.grab().toImage();
    field.setCursorPosition(1);
    QCOMPARE(field.grab().toImage(), unfocused0);

    QVERIFY(field.isReadOnly());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&field);
    QVERIFY(accessible);
    QVERIFY(accessible->state().readOnly);
    QVERIFY(accessible->state().focusable);
    m_help->BitBtn1Click();
}

QTEST_MAIN(tst_HelpWindow)
#include "tst_helpwindow.moc"
