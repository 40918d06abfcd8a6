// SPDX-License-Identifier: MIT
#include "components/ErrorBox.h"
#include "core/Exception.h"
#include "desktop/StayOnTop.h"
#include "tests/support/ModalBox.h"
#include "tests/support/WindowsLeft.h"
#include "tests/support/XWindow.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <stdexcept>

using naksuri::ErrorBox;
using naksuri::runHandler;

// Checks the error box and runHandler with real message boxes and the windows on screen. Each test
// that opens a box first creates a ModalBox, whose optional callback runs while a box is open,
// then triggers the failure and reads the recorded boxes once the call has returned. What can only
// be seen while a box is open is copied into locals by the callback. These mostly start with the
// failing value, so a callback that never ran or left early fails the test too.
class tst_ErrorBox : public QObject
{
    Q_OBJECT

private slots:
    // Has to be the text that boxLooksAsRequired expects as the box's caption and on-screen title.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Naksuri")); }
    // Qt Test runs this after each test function and each data row, so a window left behind is
    // blamed on the test that left it.
    void cleanup() { verifyNoWindowLeft(); }

    void fullStopRule_data();
    void fullStopRule();
    void boxLooksAsRequired();
    void stepRunsOnceAfterItsOwnBox();
    void runHandlerShowsWhatEscapes_data();
    void runHandlerShowsWhatEscapes();
    void timersKeepRunningWhileOpen();
    void failureWhileOpenGetsItsOwnBoxAfterwards();
    void stayOnTopWindowsAreLoweredWhileOpen();
};

void tst_ErrorBox::fullStopRule_data()
{
    // The rows pin down a rule on the last byte: up to '.' (0x2e) the text stays as it is, from
    // '/' (0x2f) on it gains a full stop. '-' (0x2d) and '/' test both sides of that border.
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty stays empty") << QByteArray() << QString();
    QTest::newRow("after ! nothing")
        << QByteArray("Anna vain kokonaislukuja!") << QStringLiteral("Anna vain kokonaislukuja!");
    QTest::newRow("after a blank nothing")
        << QByteArray("Anna vain kokonaislukuja! ") << QStringLiteral("Anna vain kokonaislukuja! ");
    QTest::newRow("after . nothing") << QByteArray("Valmis.") << QStringLiteral("Valmis.");
    QTest::newRow("after - nothing (sorts before .)") << QByteArray("a-") << QStringLiteral("a-");
    QTest::newRow("after a letter")
        << QByteArray("Levy on täynnä") << QStringLiteral("Levy on t\u00e4ynn\u00e4.");
    QTest::newRow("after a digit") << QByteArray("Virhe 42") << QStringLiteral("Virhe 42.");
    QTest::newRow("after / (first byte after .)")
        << QByteArray("/tmp/") << QStringLiteral("/tmp/.");
    // The last byte is 0xa4. Compared as a signed char it would be -92 and sort before '.', so
    // this row fails unless bytes are compared as unsigned.
    QTest::newRow("after a UTF-8 letter (byte above 0x7f)")
        << QByteArray("\xc3\xa4") << QStringLiteral("\u00e4.");
    QTest::newRow("only a full stop") << QByteArray(".") << QStringLiteral(".");
}

void tst_ErrorBox::fullStopRule()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBox::textFor(std::string_view(message.constData(), message.size())), shown);
}

void tst_ErrorBox::boxLooksAsRequired()
{
    QString titleOnScreen;
    // Starts as true so that the check for false below cannot pass unless the callback has really
    // asked the window.
    bool aboveOnScreen = true;
    ModalBox boxes([&](QMessageBox& box) {
        // Title and state are read from the window on screen, so it must be shown first. A QVERIFY
        // that fails in here leaves only the callback, not the test function.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        titleOnScreen = XWindow::netWmName(box);
        aboveOnScreen = XWindow::isAbove(box);
    });
    // Markup in a message is shown as written.
    ErrorBox::show("Tiedostoa <b>x</b> ei l\xc3\xb6ydy");

    // Comes before at(0), since a failing QCOMPARE leaves the test and so keeps it from reading a
    // box that was never recorded.
    QCOMPARE(boxes.count(), 1);
    const ModalBox::Seen& seen = boxes.at(0);
    QCOMPARE(seen.caption, QStringLiteral("Naksuri"));
    QCOMPARE(titleOnScreen, QStringLiteral("Naksuri"));
    QCOMPARE(seen.text, QStringLiteral("Tiedostoa <b>x</b> ei l\u00f6ydy."));
    QCOMPARE(seen.textFormat, Qt::PlainText);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.buttonCount, 1);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QVERIFY(!seen.stayOnTop);
    QVERIFY(!aboveOnScreen);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void tst_ErrorBox::stepRunsOnceAfterItsOwnBox()
{
    int runs = 0;
    bool boxWasClosed = false;
    const auto step = [&] {
        ++runs;
        // Notes the state at the moment the step runs: no active modal widget means that its box
        // has already gone.
        boxWasClosed = QApplication::activeModalWidget() == nullptr;
    };
    {
        // Each block has a ModalBox of its own, so each count starts from zero, while runs adds up
        // over all three.
        ModalBox boxes;
        ErrorBox::show("ensimm\xc3\xa4inen", step);
        QCOMPARE(boxes.count(), 1);
    }
    QCOMPARE(runs, 1);
    QVERIFY(boxWasClosed);
    // A handler's error carries its step (an input error re-enters its field).
    boxWasClosed = false;
    {
        ModalBox boxes;
        QVERIFY(!runHandler([&] { throw naksuri::Exception("toinen", step); }));
        QCOMPARE(boxes.count(), 1);
    }
    QCOMPARE(runs, 2);
    QVERIFY(boxWasClosed);
    {
        ModalBox boxes;
        ErrorBox::show("kolmas");
        QCOMPARE(boxes.count(), 1);
    }
    // Still 2: a box without a step must not run the one left from an earlier box.
    QCOMPARE(runs, 2);
}

void tst_ErrorBox::runHandlerShowsWhatEscapes_data()
{
    QTest::addColumn<std::function<void()>>("failure");
    QTest::addColumn<QString>("shown");

    // The std::function type is spelled out because a row's values must have exactly their
    // column's type, and a bare lambda has a type of its own. This message ends in a blank and
    // stays as it is, while the next one ends in a letter and gains a full stop.
    QTest::newRow("own exception: its message")
        << std::function<void()>([] { throw naksuri::Exception("Anna vain kokonaislukuja! "); })
        << QStringLiteral("Anna vain kokonaislukuja! ");
    QTest::newRow("std::exception: what()")
        << std::function<void()>([] { throw std::runtime_error("Format not recognised"); })
        << QStringLiteral("Format not recognised.");
    QTest::newRow("anything else: a fixed text")
        << std::function<void()>([] { throw 42; }) << QStringLiteral("Tuntematon virhe.");
}

void tst_ErrorBox::runHandlerShowsWhatEscapes()
{
    QFETCH(std::function<void()>, failure);
    QFETCH(QString, shown);

    // Set only after failure() in the handler, so it stays false when the exception cuts the
    // handler short.
    bool restRan = false;
    ModalBox boxes;
    const bool ranToEnd = runHandler([&] {
        failure();
        restRan = true;
    });
    QVERIFY(!ranToEnd);
    QVERIFY(!restRan);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.at(0).text, shown);

    bool ran = false;
    QVERIFY(runHandler([&] { ran = true; }));
    QVERIFY(ran);
    QVERIFY(runHandler({})); // an unbound handler is nothing to run
    // Still the one box of the failure above: neither the handler that succeeded nor the empty one
    // opened another.
    QCOMPARE(boxes.count(), 1);
}

void tst_ErrorBox::timersKeepRunningWhileOpen()
{
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(20);
    ticker.start();
    int ticksWhileOpen = 0;
    ModalBox boxes([&](QMessageBox&) {
        // Created inside the callback, so ticks from before the box opened do not count.
        // QTRY_VERIFY keeps processing events while it waits, and the count is copied out because
        // the spy ends with the callback.
        QSignalSpy ticks(&ticker, &QTimer::timeout);
        QTRY_VERIFY(ticks.size() >= 3);
        ticksWhileOpen = int(ticks.size());
    });
    ErrorBox::show("x");
    QCOMPARE(boxes.count(), 1);
    QVERIFY(ticksWhileOpen >= 3);
}

void tst_ErrorBox::failureWhileOpenGetsItsOwnBoxAfterwards()
{
    int stepsRun = 0;
    bool nestedRanToEnd = true;
    bool secondOpenedAfterFirstClosed = false;
    // Records events as they happen. The first box's callback raises two more failures, and the
    // order shows that both calls return before their boxes open, and that the step runs between
    // the second box and the third.
    QStringList order;
    ModalBox boxes([&](QMessageBox& box) {
        // The text already carries the full stop added for display, so the comparison needs it
        // too.
        if (box.text() == QStringLiteral("ensimm\u00e4inen.")) {
            // What a tick does when it fails while this box is open.
            // A failure with a step of its own, as an input error has.
            ErrorBox::show("toinen", [&] {
                ++stepsRun;
                order << QStringLiteral("step");
            });
            // And one without, through the dispatch every handler runs in.
            nestedRanToEnd = runHandler([] { throw naksuri::Exception("kolmas"); });
            order << QStringLiteral("nested returned");
        } else {
            const QWidgetList windows = QApplication::topLevelWidgets();
            // The box now open is itself visible and counts as one; a first box still on screen
            // would make it two.
            secondOpenedAfterFirstClosed =
                std::count_if(windows.begin(), windows.end(), [](QWidget* w) {
                    return qobject_cast<QMessageBox*>(w) && w->isVisible();
                }) == 1;
            order << box.text();
        }
    });
    ErrorBox::show("ensimm\xc3\xa4inen");

    QCOMPARE(boxes.count(), 3);
    QCOMPARE(boxes.at(0).text, QStringLiteral("ensimm\u00e4inen."));
    QCOMPARE(boxes.at(1).text, QStringLiteral("toinen."));
    QCOMPARE(boxes.at(2).text, QStringLiteral("kolmas."));
    QVERIFY(!nestedRanToEnd);
    QVERIFY(secondOpenedAfterFirstClosed);
    // The step armed with the second failure belongs to the second box.
    QCOMPARE(order, (QStringList{QStringLiteral("nested returned"), QStringLiteral("toinen."),
                                 QStringLiteral("step"), QStringLiteral("kolmas.")}));
    QCOMPARE(stepsRun, 1);
}

void tst_ErrorBox::stayOnTopWindowsAreLoweredWhileOpen()
{
    auto onTop = std::make_unique<QWidget>(nullptr, Qt::Tool);
    onTop->setWindowTitle(QStringLiteral("onTop"));
    onTop->resize(200, 60);
    naksuri::setStayOnTop(*onTop, true);
    // A window without the stay-on-top setting, for comparison: opening and closing the box must
    // not change it.
    auto normal = std::make_unique<QWidget>();
    normal->resize(200, 60);
    normal->move(300, 300);
    normal->show();
    onTop->show();
    onTop->activateWindow();
    // The box is expected to take the active window as its parent, so onTop must be active before
    // the box opens.
    QVERIFY(QTest::qWaitForWindowActive(onTop.get()));
    // Waits until the window really is above others; otherwise the later check that it was lowered
    // could pass with nothing lowered.
    QTRY_VERIFY(XWindow::isAbove(*onTop));

    bool loweredWhileOpen = false;
    bool normalLeftAlone = false;
    ModalBox boxes([&](QMessageBox& box) {
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The state on screen follows with a delay and is polled, while the window's own setting
        // is read directly afterwards. Both have to show the change.
        QTRY_VERIFY(!XWindow::isAbove(*onTop));
        loweredWhileOpen = !naksuri::isStayOnTop(*onTop);
        normalLeftAlone = !XWindow::isAbove(*normal) && !naksuri::isStayOnTop(*normal);
    });
    ErrorBox::show("x");

    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.at(0).parent, onTop.get()); // transient for the window that was active
    QVERIFY(loweredWhileOpen);
    QVERIFY(normalLeftAlone);
    // The setting must be back as soon as show returns; only the state on screen is given time to
    // follow.
    QVERIFY(naksuri::isStayOnTop(*onTop));
    QTRY_VERIFY(XWindow::isAbove(*onTop));
    QVERIFY(!XWindow::isAbove(*normal));
    QTRY_VERIFY(onTop->isActiveWindow()); // the window that was active is active again
}

QTEST_MAIN(tst_ErrorBox)
#include "tst_errorbox.moc"
