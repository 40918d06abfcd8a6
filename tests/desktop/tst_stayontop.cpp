// SPDX-License-Identifier: MIT
#include "desktop/StayOnTop.h"
#include "tests/support/WindowsLeft.h"
#include "tests/support/XWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <memory>

using naksuri::isStayOnTop;
using naksuri::setStayOnTop;

namespace {

// A tool window like the timer's, with a field that holds the focus.
struct ToolWindow
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>(nullptr, Qt::Tool);
    QLineEdit* field = new QLineEdit(window.get());

    explicit ToolWindow(QPoint at = {400, 300})
    {
        field->setGeometry(4, 4, 60, 20);
        window->resize(120, 30);
        window->move(at);
    }
    bool showActive()
    {
        window->show();
        window->activateWindow();
        field->setFocus();
        return QTest::qWaitForWindowActive(window.get());
    }
};

} // namespace

class tst_StayOnTop : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void switchesInPlace();
    void flagSetBeforeShowingIsHonoured_data();
    void flagSetBeforeShowingIsHonoured();
    void loweredWhileAModalRuns();
};

void tst_StayOnTop::cleanup()
{
    verifyNoWindowLeft();
}

void tst_StayOnTop::switchesInPlace()
{
    ToolWindow tool;
    setStayOnTop(*tool.window, true);
    QVERIFY(tool.showActive());
    QTRY_VERIFY(XWindow::isAbove(*tool.window));
    // Let the window manager place it before its position is compared.
    QTRY_VERIFY(tool.window->frameGeometry() != tool.window->geometry());
    const WId id = tool.window->winId();
    const QRect frame = tool.window->frameGeometry();

    for (const bool on : {false, true, true, false}) {
        setStayOnTop(*tool.window, on);
        QCOMPARE(isStayOnTop(*tool.window), on);
        QTRY_COMPARE(XWindow::isAbove(*tool.window), on);
        // The same X window, still shown, where it was, with its focus.
        QCOMPARE(tool.window->winId(), id);
        QCOMPARE(tool.window->windowHandle()->winId(), id);
        QVERIFY(tool.window->isVisible());
        QCOMPARE(tool.window->frameGeometry(), frame);
        QVERIFY(tool.window->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), tool.field);
    }
    // Hidden and shown again, it is the same X window with the state last set:
    // nothing made a new one behind the widget's back, which would have lost
    // whatever else the program had set on it.
    for (const bool on : {false, true}) {
        setStayOnTop(*tool.window, on);
        tool.window->hide();
        QVERIFY(tool.showActive());
        QCOMPARE(XWindow::nativeId(*tool.window), tool.window->winId());
        QTRY_COMPARE(XWindow::isAbove(*tool.window), on);
    }
    // A child widget stands for its window.
    setStayOnTop(*tool.field, true);
    QVERIFY(isStayOnTop(*tool.window));
    QVERIFY(isStayOnTop(*tool.field));
}

void tst_StayOnTop::flagSetBeforeShowingIsHonoured_data()
{
    QTest::addColumn<bool>("createdFirst");
    QTest::addColumn<bool>("shownBefore");

    QTest::newRow("no native window yet") << false << false;
    QTest::newRow("native window created, never shown") << true << false;
    QTest::newRow("hidden after being shown") << true << true;
}

void tst_StayOnTop::flagSetBeforeShowingIsHonoured()
{
    QFETCH(bool, createdFirst);
    QFETCH(bool, shownBefore);

    ToolWindow tool;
    if (createdFirst)
        tool.window->winId();
    if (shownBefore) {
        QVERIFY(tool.showActive());
        tool.window->hide();
    }
    setStayOnTop(*tool.window, true);
    QVERIFY(isStayOnTop(*tool.window));
    QVERIFY(tool.showActive());
    QTRY_VERIFY(XWindow::isAbove(*tool.window));
}

void tst_StayOnTop::loweredWhileAModalRuns()
{
    ToolWindow onTop({100, 100});
    ToolWindow normal({300, 100});
    ToolWindow hiddenOnTop({500, 100});
    auto doomed = std::make_unique<ToolWindow>(QPoint(700, 100));
    setStayOnTop(*onTop.window, true);
    setStayOnTop(*hiddenOnTop.window, true);
    setStayOnTop(*doomed->window, true);
    QVERIFY(normal.showActive());
    QVERIFY(doomed->showActive());
    QVERIFY(onTop.showActive());
    QTRY_VERIFY(XWindow::isAbove(*onTop.window));
    const WId id = onTop.window->winId();

    {
        const naksuri::StayOnTopLowered lowered;
        QVERIFY(!isStayOnTop(*onTop.window));
        QTRY_VERIFY(!XWindow::isAbove(*onTop.window));
        QVERIFY(!XWindow::isAbove(*normal.window));
        QVERIFY(isStayOnTop(*hiddenOnTop.window)); // not visible: left alone
        doomed.reset();                            // a window may go while it is lowered
    }
    QVERIFY(isStayOnTop(*onTop.window));
    QTRY_VERIFY(XWindow::isAbove(*onTop.window));
    QCOMPARE(onTop.window->winId(), id);
    QVERIFY(!isStayOnTop(*normal.window));
    QVERIFY(!XWindow::isAbove(*normal.window));
}

QTEST_MAIN(tst_StayOnTop)
#include "tst_stayontop.moc"
