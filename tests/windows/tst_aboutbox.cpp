// SPDX-License-Identifier: MIT
// The about window on a real desktop (X server and window manager), opened
// from the help window of the real main window: its controls, its placement
// below the main window as the window manager frames it, its stacking and its
// keyboard.
#include "WindowsTest.h"
#include "components/Fonts.h"
#include "desktop/StayOnTop.h"
#include "resources/Pictures.h"
#include "tests/support/FileDialogDriver.h"
#include "tests/support/ModalBox.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/XWindow.h"
#include "windows/Maker.h"
#include "windows/TAboutBox.h"
#include "windows/Tohjet.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <climits>
#include <memory>

using namespace naksuri;

using namespace XWindow;

class tst_AboutBox : public WindowsTest
{
    Q_OBJECT

private slots:
    void windowDefinition();
    void controls_data();
    void controls();
    void panelAndPicture();
    void commentsWrapWithinTheirWidth();

    void placement_data();
    void placement();
    void firstOpeningActivatesWithOkFocused();
    void reopeningMovesBackWithoutRaisingOrActivating();
    void staysBelowStayOnTopWindows();
    void hidingHelpLeavesAboutOpen();
    void comesBackAsItWasAfterABoxOrTheFileDialog_data();
    void comesBackAsItWasAfterABoxOrTheFileDialog();
    void closedWhileMinimisedComesBackRestored();
    void placedFromAMinimisedMainWindowsLastPlace();

    void keys_data();
    void keys();
    void closeBoxOnlyHides();
    void hidingHandsTheActivationBack_data();
    void hidingHandsTheActivationBack();

private:
    void showMainAt(QPoint frameTopLeft);
    void openAboutAndWait();
    void pressAbout();
    void waitForAboutPlaced();
};

// Shows the main window and opens the help window above it with F1.
void tst_AboutBox::showMainAt(QPoint frameTopLeft)
{
    m_windows->showMainFramed();
    if (QTest::currentTestFailed())
        return;
    m_windows->moveMainTo(frameTopLeft);
    QTest::keyClick(m_main->MaskEdit1, Qt::Key_F1);
    QVERIFY(QTest::qWaitForWindowExposed(m_help));
    QTRY_VERIFY(outerFrame(*m_help).isValid());
}

// Presses "Tietoja" in the active help window and waits for the about window
// to stand 4 px below the main window.
void tst_AboutBox::openAboutAndWait()
{
    VERIFY_STEP(pressAbout());
    waitForAboutPlaced();
}

void tst_AboutBox::pressAbout()
{
    m_help->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_help);
    QTest::mouseClick(m_help->Button1, Qt::LeftButton);
}

void tst_AboutBox::waitForAboutPlaced()
{
    QVERIFY(QTest::qWaitForWindowExposed(m_about));
    const QRect main = outerFrame(*m_main);
    QTRY_COMPARE(outerFrame(*m_about).topLeft(), QPoint(main.left(), main.bottom() + 1 + 4));
    QTRY_VERIFY(!isBeingPlaced(*m_about));
}

void tst_AboutBox::windowDefinition()
{
    QCOMPARE(m_about->windowTitle(), QStringLiteral("Tietoja"));
    QVERIFY(m_about->isHidden());
    QCOMPARE(m_about->minimumSize(), QSize(298, 223));
    QCOMPARE(m_about->maximumSize(), QSize(298, 223));
    QCOMPARE(m_about->windowType(), Qt::Tool);
    QVERIFY(m_about->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!m_about->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!m_about->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!m_about->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(m_about->windowIcon().pixmap(32, 32).toImage(), programPicture().toImage());
    QCOMPARE(m_about->font().family(), uiFont(11, false).family());
    QCOMPARE(m_about->font().pixelSize(), uiFont(11, false).pixelSize());
    QVERIFY(m_about->toolTip().isEmpty());
}

void tst_AboutBox::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QPoint>("topLeft");
    // An empty size: a label sized to its text.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("text");

    const QSize ofText;
    // clang-format off
    QTest::newRow("ProductName") << "ProductName" << "Panel1" << QPoint(88, 16) << ofText << "Naksuri v1.0";
    QTest::newRow("Comments: the disclaimer") << "Comments" << "Panel1" << QPoint(8, 64) << ofText
        << QString::fromUtf8("Varoitus: Tekijä ei vastaa mistään tämän ohjelman aiheuttamista "
                             "suorista tai epäsuorista ongelmista.");
    QTest::newRow("Label1: freeware statement") << "Label1" << "Panel1" << QPoint(8, 108) << ofText
        << QString::fromUtf8("Tämä ohjelma on ilmaisohjelma.");
    QTest::newRow("Label2: contact") << "Label2" << "Panel1" << QPoint(8, 128) << ofText << makerContact();
    QTest::newRow("Copyright") << "Copyright" << "Panel1" << QPoint(8, 152) << ofText << copyrightNotice();
    QTest::newRow("OKButton") << "OKButton" << "AboutBox" << QPoint(111, 196) << QSize(75, 25) << "OK";
    // clang-format on
}

void tst_AboutBox::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QPoint, topLeft);
    QFETCH(QSize, size);
    QFETCH(QString, text);

    auto* control = m_about->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->pos(), topLeft);
    QCOMPARE(control->font().family(), uiFont(11, false).family());
    QCOMPARE(control->font().pixelSize(), uiFont(11, false).pixelSize());
    QVERIFY(!control->font().bold());
    QVERIFY(control->toolTip().isEmpty());
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        if (label->wordWrap())
            QCOMPARE(label->height(), label->heightForWidth(label->width()));
        else
            QCOMPARE(label->size(), label->sizeHint());
        // Everything stays inside the panel, clear of its bevel.
        QVERIFY(label->parentWidget()->contentsRect().contains(label->geometry()));
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
        QCOMPARE(button->size(), size);
        QVERIFY(button->isDefault());
        QVERIFY(button->icon().isNull());
    } else {
        QFAIL("unexpected kind of control");
    }
}

void tst_AboutBox::panelAndPicture()
{
    QCOMPARE(m_about->Panel1->geometry(), QRect(8, 8, 281, 177));
    QCOMPARE(m_about->Panel1->frameShape(), QFrame::Box);
    QCOMPARE(m_about->Panel1->frameShadow(), QFrame::Sunken);
    QCOMPARE(m_about->Panel1->lineWidth(), 1);
    QCOMPARE(m_about->Panel1->midLineWidth(), 0);
    QCOMPARE(m_about->Panel1->frameWidth(), 2);
    QCOMPARE(m_about->Panel1->focusPolicy(), Qt::NoFocus);

    QCOMPARE(m_about->ProgramIcon->parentWidget(), m_about->Panel1);
    QCOMPARE(m_about->ProgramIcon->geometry(), QRect(24, 16, 32, 32));
    QCOMPARE(m_about->ProgramIcon->pixmap().toImage(), programPicture().toImage());

    // The OK button is centred below the panel.
    const QRect panel = m_about->Panel1->geometry();
    const QRect ok = m_about->OKButton->geometry();
    QVERIFY(ok.top() > panel.bottom());
    QVERIFY(qAbs(ok.center().x() - panel.center().x()) <= 1);
}

void tst_AboutBox::commentsWrapWithinTheirWidth()
{
    QLabel& comments = *m_about->Comments;
    QVERIFY(comments.wordWrap());
    QCOMPARE(comments.width(), 238);
    const QFontMetrics metrics(comments.font());
    const QRect wrapped =
        metrics.boundingRect(QRect(0, 0, 238, 1000), Qt::TextWordWrap, comments.text());
    QVERIFY(wrapped.width() <= 238);
    QCOMPARE(comments.height(), wrapped.height());
    // The UI font is wider than the one the window was drawn with, so the
    // warning may take a third line; it must still end above the freeware
    // statement.
    QVERIFY(wrapped.height() / metrics.lineSpacing() >= 2);
    QVERIFY(comments.geometry().bottom() < m_about->Label1->geometry().top());
}

void tst_AboutBox::placement_data()
{
    QTest::addColumn<QPoint>("mainFrameTopLeft");
    QTest::addColumn<bool>("partlyOffScreen");

    QTest::newRow("middle of the screen") << QPoint(500, 400) << false;
    QTest::newRow("main window too close to the bottom: below the screen, not clamped")
        << QPoint(200, 900) << true;
    QTest::newRow("main window partly off the right edge") << QPoint(1200, 400) << true;
}

void tst_AboutBox::placement()
{
    QFETCH(QPoint, mainFrameTopLeft);
    QFETCH(bool, partlyOffScreen);

    // The first opening of an about window that has never been shown: not
    // where the window manager would put a new window.
    VERIFY_STEP(showMainAt(mainFrameTopLeft));
    QVERIFY(!m_about->testAttribute(Qt::WA_WState_Created));
    VERIFY_STEP(openAboutAndWait());
    const QRect frame = outerFrame(*m_about);
    QVERIFY2(frame.height() > 223, "the frame includes the caption bar");
    QCOMPARE(!m_about->screen()->geometry().contains(frame), partlyOffScreen);

    // Hidden, and opened again after the main window moved.
    m_about->OKButtonClick();
    QVERIFY(m_about->isHidden());
    m_windows->moveMainTo(mainFrameTopLeft + QPoint(-100, -50));
    VERIFY_STEP(openAboutAndWait());
    QCOMPARE(outerFrame(*m_about).size(), frame.size());
    m_about->OKButtonClick();
    m_help->BitBtn1Click();
}

void tst_AboutBox::firstOpeningActivatesWithOkFocused()
{
    VERIFY_STEP(showMainAt({500, 400}));
    VERIFY_STEP(openAboutAndWait());
    QTRY_COMPARE(QApplication::activeWindow(), m_about);
    QTRY_COMPARE(activeXWindow(), m_about->winId());
    QCOMPARE(QApplication::focusWidget(), m_about->OKButton);
    // The help window went through its own sample fields on the way.
    QCOMPARE(m_help->focusWidget(), m_help->MaskEdit1);
    QVERIFY(isStayOnTop(*m_main));
    m_about->OKButtonClick();
    m_help->BitBtn1Click();
}

void tst_AboutBox::reopeningMovesBackWithoutRaisingOrActivating()
{
    VERIFY_STEP(showMainAt({500, 400}));
    VERIFY_STEP(openAboutAndWait());

    // The user drags the about window away, and an ordinary window of another
    // kind comes to lie over it.
    QTRY_VERIFY(!isBeingPlaced(*m_about));
    moveOuterFrameTo(*m_about, {40, 40});
    QTRY_COMPARE(outerFrame(*m_about).topLeft(), QPoint(40, 40));
    QWidget cover;
    cover.setGeometry(QRect(outerFrame(*m_main).bottomLeft() + QPoint(0, 60), QSize(300, 100)));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QTRY_VERIFY(stackedAbove(cover, *m_about));

    VERIFY_STEP(openAboutAndWait());
    QVERIFY(m_about->isVisible());
    QVERIFY(stackedAbove(cover, *m_about));
    // The help window stays the active one, its sample minutes entered afresh.
    QTRY_COMPARE(QApplication::activeWindow(), m_help);
    QTRY_COMPARE(activeXWindow(), m_help->winId());
    QCOMPARE(QApplication::focusWidget(), m_help->MaskEdit1);
    QCOMPARE(m_help->MaskEdit1->selectedText(), QStringLiteral("59"));
    cover.hide();
    m_about->OKButtonClick();
    m_help->BitBtn1Click();
}

void tst_AboutBox::staysBelowStayOnTopWindows()
{
    VERIFY_STEP(showMainAt({500, 400}));
    VERIFY_STEP(openAboutAndWait());
    QTRY_COMPARE(activeXWindow(), m_about->winId());
    QVERIFY(!isStayOnTop(*m_about));
    QVERIFY(!XWindow::isAbove(*m_about));
    // A fixed size and no maximise box. (Openbox keeps offering to iconify
    // utility windows whatever the hints say.)
    const QStringList actions = allowedActions(*m_about);
    QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")),
             qPrintable(actions.join(' ')));
    for (const char* absent : {"_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                               "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        QVERIFY2(!actions.contains(QLatin1String(absent)), absent);
    QTRY_VERIFY(XWindow::isAbove(*m_main));
    QTRY_VERIFY(XWindow::isAbove(*m_help));
    // Active, and still beneath the two stay-on-top windows.
    QVERIFY(stackedAbove(*m_main, *m_about));
    QVERIFY(stackedAbove(*m_help, *m_about));
    m_about->OKButtonClick();
    m_help->BitBtn1Click();
}

void tst_AboutBox::hidingHelpLeavesAboutOpen()
{
    VERIFY_STEP(showMainAt({500, 400}));
    VERIFY_STEP(openAboutAndWait());
    m_help->BitBtn1Click();
    QVERIFY(m_help->isHidden());
    QVERIFY(m_about->isVisible());
    QTest::mouseClick(m_about->OKButton, Qt::LeftButton);
    QVERIFY(m_about->isHidden());
}

void tst_AboutBox::comesBackAsItWasAfterABoxOrTheFileDialog_data()
{
    QTest::addColumn<QString>("between");
    QTest::newRow("error box") << "box";
    QTest::newRow("refused sound file") << "refused";
}

// Closed after a box or the file dialog and opened again, the about window is
// the same window as before: out of task lists and pagers, not on top, and
// below a main window that has moved meanwhile.
void tst_AboutBox::comesBackAsItWasAfterABoxOrTheFileDialog()
{
    QFETCH(QString, between);

    VERIFY_STEP(showMainAt({500, 400}));
    VERIFY_STEP(openAboutAndWait());
    {
        const QTemporaryDir dir;
        ModalBox boxes;
        if (between == QLatin1String("box")) {
            m_windows->start("00", "00");
        } else {
            FileDialogDriver dialogs({{dir.filePath("missing.wav")}});
            m_main->WavFile->click();
            QCOMPARE(dialogs.count(), 1);
        }
        QCOMPARE(boxes.count(), 1);
    }
    const WId shown = nativeId(*m_about);
    askToClose(*m_about);
    QTRY_VERIFY(m_about->isHidden());
    QTRY_VERIFY(!stackingOrder().contains(shown));

    m_windows->moveMainTo({300, 300});
    VERIFY_STEP(openAboutAndWait());
    QTRY_VERIFY2(netWmState(*m_about).contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")) &&
                     netWmState(*m_about).contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")),
                 qPrintable(netWmState(*m_about).join(' ')));
    QVERIFY(!isAbove(*m_about));
    QCOMPARE(m_about->winId(), nativeId(*m_about));
    m_about->OKButtonClick();
    m_help->BitBtn1Click();
}

// Closed while minimised (with its own minimise box, or with the main window's
// on KWin, which hides tool windows with their main window), the about window
// comes back on "Tietoja" restored, at its place, and out of task lists
// and pagers in the window manager's own record too, which its next rewrite of
// the window's state (minimising it again) shows. Closed as a task list closes
// it, twice over.
void tst_AboutBox::closedWhileMinimisedComesBackRestored()
{
    VERIFY_STEP(showMainAt({500, 400}));
    VERIFY_STEP(openAboutAndWait());
    if (!m_windows->canMinimise(*m_about))
        QSKIP("this window manager lets no one minimise the about window");
    const QRect placed = outerFrame(*m_about);
    const QMargins extents = frameExtents(*m_about);
    const QStringList marks{QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"),
                            QStringLiteral("_NET_WM_STATE_SKIP_PAGER")};

    for (int round = 0; round < 2; ++round) {
        VERIFY_STEP(m_windows->minimiseKeepingMarks(*m_about, marks));
        askToClose(*m_about);
        QTRY_VERIFY(m_about->isHidden());
        VERIFY_STEP(m_windows->restoreMain());
        for (int press = 0; press < 2; ++press) {
            VERIFY_STEP(pressAbout());
            if (press == 0)
                VERIFY_STEP(
                    ProgramWindows::verifyMappedInPlace(*m_about, placed.topLeft(), extents));
            VERIFY_STEP(waitForAboutPlaced());
            QVERIFY(!m_about->isMinimized());
            QVERIFY(!netWmState(*m_about).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
        }
    }
    VERIFY_STEP(m_windows->minimiseKeepingMarks(*m_about, marks));
    m_about->OKButtonClick();
    m_help->BitBtn1Click();
}

// "Tietoja" with the main window minimised places the about window below the
// place where the main window stood, as it would below the shown window.
void tst_AboutBox::placedFromAMinimisedMainWindowsLastPlace()
{
    VERIFY_STEP(showMainAt({400, 300}));
    const QRect mainFrame = outerFrame(*m_main);
    if (!allowedActions(*m_main).contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE")))
        QSKIP("this window manager lets no one minimise the main window");
    m_main->showMinimized();
    QTRY_VERIFY(netWmState(*m_main).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));

    m_help->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_help);
    QTest::mouseClick(m_help->Button1, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(m_about));
    QTRY_COMPARE(outerFrame(*m_about).topLeft(),
                 QPoint(mainFrame.left(), mainFrame.bottom() + 1 + 4));
    QTRY_VERIFY(!isBeingPlaced(*m_about));
    m_about->OKButtonClick();
    m_help->BitBtn1Click();
}

void tst_AboutBox::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("staysOpen");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("Enter presses OK") << int(Qt::Key_Return) << none << false;
    QTest::newRow("keypad Enter presses OK")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false;
    QTest::newRow("Space presses OK") << int(Qt::Key_Space) << none << false;
    QTest::newRow("Shift+Enter does nothing")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("Ctrl+Enter does nothing")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    QTest::newRow("Esc does nothing") << int(Qt::Key_Escape) << none << true;
    QTest::newRow("Tab stays on OK") << int(Qt::Key_Tab) << none << true;
    QTest::newRow("Shift+Tab stays on OK")
        << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
}

void tst_AboutBox::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, staysOpen);

    VERIFY_STEP(showMainAt({500, 400}));
    VERIFY_STEP(openAboutAndWait());
    QTRY_COMPARE(QApplication::activeWindow(), m_about);
    QCOMPARE(QApplication::focusWidget(), m_about->OKButton);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    QTRY_COMPARE(m_about->isVisible(), staysOpen);
    QVERIFY(m_help->isVisible());
    if (staysOpen)
        QCOMPARE(QApplication::focusWidget(), m_about->OKButton);
    m_about->OKButtonClick();
    m_help->BitBtn1Click();
}

void tst_AboutBox::closeBoxOnlyHides()
{
    VERIFY_STEP(showMainAt({500, 400}));
    VERIFY_STEP(openAboutAndWait());
    QTRY_COMPARE(activeXWindow(), m_about->winId());

    // Alt+F4 through the window manager, which asks the window to close.
    xKeys(QStringLiteral("alt+F4"));
    QTRY_VERIFY(m_about->isHidden());
    QVERIFY(m_help->isVisible());
    QVERIFY(m_main->isVisible());

    // "Tietoja" opens it again at the freshly computed place.
    m_windows->moveMainTo(QPoint(300, 300));
    VERIFY_STEP(openAboutAndWait());
    // A close from within the program, as when the application quits, is not
    // refused (that would keep the program from ending), and hides it as well.
    QVERIFY(m_about->close());
    QVERIFY(m_about->isHidden());
    m_help->BitBtn1Click();
}

void tst_AboutBox::hidingHandsTheActivationBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("helpShown");
    QTest::newRow("OK clicked: back to the help window") << "click" << true;
    QTest::newRow("Enter: back to the help window") << "enter" << true;
    QTest::newRow("Alt+F4: back to the help window") << "alt+F4" << true;
    QTest::newRow("OK clicked, help hidden: to the main window") << "click" << false;
    QTest::newRow("Alt+F4, help hidden: to the main window") << "alt+F4" << false;
}

// The active about window, once hidden, hands the activation to the help
// window it was opened from, or to the main window when that is gone.
void tst_AboutBox::hidingHandsTheActivationBack()
{
    QFETCH(QString, how);
    QFETCH(bool, helpShown);

    VERIFY_STEP(showMainAt({500, 400}));
    VERIFY_STEP(openAboutAndWait());
    if (!helpShown) {
        // The help window goes while the about window holds the activation: had
        // the window manager not yet handed it over, or the program not yet
        // heard of it, hiding the help window would make it fall back to the
        // main window instead (as the help window's heir).
        QTRY_COMPARE(activeXWindow(), m_about->winId());
        QTRY_COMPARE(QApplication::activeWindow(), m_about);
        m_help->BitBtn1Click();
    }
    QTRY_COMPARE(QApplication::activeWindow(), m_about);
    QTRY_COMPARE(activeXWindow(), m_about->winId());

    if (how == QLatin1String("click"))
        QTest::mouseClick(m_about->OKButton, Qt::LeftButton);
    else if (how == QLatin1String("enter"))
        QTest::keyClick(m_about->OKButton, Qt::Key_Return);
    else
        xKeys(how);
    QTRY_VERIFY(m_about->isHidden());
    // Once the window manager has let the window go, any choice of its own is made.
    QTRY_VERIFY(!stackingOrder().contains(m_about->winId()));
    QWidget* heir = helpShown ? static_cast<QWidget*>(m_help) : static_cast<QWidget*>(m_main);
    QTRY_COMPARE(activeXWindow(), heir->winId());
    QTRY_COMPARE(QApplication::activeWindow(), heir);
    m_help->BitBtn1Click();
}

QTEST_MAIN(tst_AboutBox)
#include "tst_aboutbox.moc"
