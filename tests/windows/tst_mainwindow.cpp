// SPDX-License-Identifier: MIT
#include "WindowsTest.h"
#include "components/MaskEdit.h"
#include "components/Timer.h"
#include "core/NumeroKenttaVirhe.h"
#include "desktop/StayOnTop.h"
#include "tests/support/FailureEvidence.h"
#include "tests/support/ModalBox.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/TestProbe.h"
#include "tests/support/XWindow.h"
#include "windows/TAboutBox.h"
#include "windows/TPaaLomake.h"
#include "windows/Tohjet.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace naksuri;
using namespace std::chrono_literals;

namespace {

// The length is handed over with the data because a string_view need not end in a null character;
// the bytes are read as UTF-8.
QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Types a sequence into whichever widget has the focus at each step, as a user
// would: plain characters, and <Tab>, <BackTab>, <Enter>, <Esc>, <BS>, <Del>, <F1>,
// <Ctrl+V>, <End>, <Home>, <Left> for keys.
void typeKeys(const QString& keys)
{
    // A name written between < and > in a sequence has to be a key of this table: value() answers
    // an unknown name with a default pair, which stands for none of these keys. BackTab carries
    // Shift because that is how Shift+Tab reaches a widget.
    static const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> named{
        {QStringLiteral("Tab"), {Qt::Key_Tab, Qt::NoModifier}},
        {QStringLiteral("BackTab"), {Qt::Key_Backtab, Qt::ShiftModifier}},
        {QStringLiteral("Enter"), {Qt::Key_Return, Qt::NoModifier}},
        {QStringLiteral("Esc"), {Qt::Key_Escape, Qt::NoModifier}},
        {QStringLiteral("BS"), {Qt::Key_Backspace, Qt::NoModifier}},
        {QStringLiteral("Del"), {Qt::Key_Delete, Qt::NoModifier}},
        {QStringLiteral("F1"), {Qt::Key_F1, Qt::NoModifier}},
        {QStringLiteral("End"), {Qt::Key_End, Qt::NoModifier}},
        {QStringLiteral("Home"), {Qt::Key_Home, Qt::NoModifier}},
        {QStringLiteral("Left"), {Qt::Key_Left, Qt::NoModifier}},
        {QStringLiteral("Ctrl+V"), {Qt::Key_V, Qt::ControlModifier}},
    };
    // The focus is looked up anew for each key, since the key before may have moved it: in
    // "5<Enter>3" the 3 goes to the seconds field, not to the minutes field where the 5 went.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QWidget* target = QApplication::focusWidget();
        // A failure here returns from this helper alone. Qt Test marks the test as failed, but the
        // calling test function runs on to its next statement.
        QVERIFY2(target, "nothing has the keyboard focus");
        if (keys[i] == QLatin1Char('<')) {
            const qsizetype end = keys.indexOf(QLatin1Char('>'), i);
            // For "<Tab>" at index 0, end is 4 and mid(1, 3) gives "Tab". Setting i to end lets
            // the loop's own increment step past the ">".
            const auto key = named.value(keys.mid(i + 1, end - i - 1));
            QTest::keyClick(target, key.first, key.second);
            i = end;
        } else {
            // This keyClick overload takes a single char, so the plain characters of a sequence
            // must lie within Latin-1. "<" itself cannot be typed, as it opens a key name.
            QTest::keyClick(target, keys[i].toLatin1());
        }
    }
}

} // namespace

// Drives the main window with real key and mouse events and reads the outcome from its controls.
// The clock is moved by hand through m_windows, so a test can stop one millisecond short of a
// tick. What the window manager decides (activation, stacking) comes in its own time and is polled
// with the QTRY macros, while the program's own reactions are mostly compared at once. Error boxes
// are modal, so a ModalBox has to exist before the keys that open one are typed.
class tst_MainWindow : public WindowsTest
{
    Q_OBJECT

    Tohjet& help() { return *m_help; }
    QString minutes() { return m_windows->minutes(); }
    QString seconds() { return m_windows->seconds(); }
    // Any name other than "min" gives the seconds field, so a misspelt name in a data row goes
    // unnoticed here.
    QWidget* fieldByName(const QString& name)
    {
        return name == QLatin1String("min") ? static_cast<QWidget*>(main().MaskEdit1)
                                            : static_cast<QWidget*>(main().MaskEdit2);
    }
    // Takes the short field names of the data rows as well as object names such as "alkaa" or
    // "seis". The result is null when no child has that name.
    QWidget* controlByName(const QString& name)
    {
        if (name == QLatin1String("min") || name == QLatin1String("sec"))
            return fieldByName(name);
        return main().findChild<QWidget*>(name);
    }

private slots:
    void init()
    {
        WindowsTest::init();
        // Tests that move or compare positions start from the framed, centred window.
        m_windows->showMainFramed();
    }

    // Pins down the state the other tests set out from: stopped at 00:00, the stop button hidden,
    // and the minutes selected so that the first digit typed replaces them.
    void startsCentredOnTopWithMinutesSelected()
    {
        QCOMPARE(XWindow::netWmName(main()), QStringLiteral("Naksuri"));
        // The help button ends at 93 + 19 = 112, which leaves one column of the window free to its
        // right. A change of width here goes together with the geometry rows below.
        QCOMPARE(main().size(), QSize(113, 20));
        QTRY_VERIFY(XWindow::isAbove(main()));

        QCOMPARE(minutes(), QStringLiteral("00"));
        QCOMPARE(seconds(), QStringLiteral("00"));
        QVERIFY(main().alkaa->isVisible());
        QVERIFY(!main().seis->isVisible());
        QVERIFY(main().WavFile->isVisible());
        QVERIFY(main().Help->isVisible());
        QVERIFY(!main().Timer1->isEnabled());
        // Polled, because the field gets the focus once the window manager has activated the
        // window. The selection is read after that, since it is made on entering the field.
        QTRY_COMPARE(QApplication::focusWidget(), main().MaskEdit1);
        QCOMPARE(main().MaskEdit1->selectedText(), QStringLiteral("00"));
    }

    // Start (x 52 to 70) and stop (x 53 to 71) overlap on purpose of the layout, as they take
    // turns on the screen. The fields are 24 high in a window of 20, so their lowest rows are cut
    // off. An empty hint marks the control whose tool tip is checked by its ending.
    void controlsHavePlaceAndHint_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("hint");
        // Qt Test turns a plain literal into a QString, read as UTF-8, so these fit the QString
        // columns, and the ä and ö of the hints below survive.
        QTest::newRow("minutes") << "MaskEdit1" << QRect(1, 0, 22, 24) << "Anna minuutit";
        QTest::newRow("colon") << "Label3" << QRect(21, 0, 6, 19) << "";
        QTest::newRow("seconds") << "MaskEdit2" << QRect(27, 0, 22, 24) << "Anna sekunnit";
        QTest::newRow("start") << "alkaa" << QRect(52, 0, 19, 20) << "Käynnistä";
        QTest::newRow("stop") << "seis" << QRect(53, 0, 19, 19) << "Pysäyttää";
        QTest::newRow("sound") << "WavFile" << QRect(72, 0, 20, 20) << "Valitse äänitiedosto";
        QTest::newRow("help") << "Help" << QRect(93, 0, 19, 20) << "Ohje";
    }
    void controlsHavePlaceAndHint()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, hint);
        auto* control = main().findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        if (!hint.isEmpty()) {
            QCOMPARE(control->toolTip(), hint);
            QCOMPARE(control->accessibleName(), hint);
        } else {
            // The colon's tool tip carries the version, so its ending is compared instead of the
            // whole text, and no accessible name is asked of it.
            QVERIFY(control->toolTip().endsWith(QStringLiteral(" Versio 1.0")));
        }
    }

    // Each list of visits ends with "min", where the walk began, so a row proves that the circle
    // closes and that no further control takes part in it. The sound and help buttons are in none
    // of the lists, though they are visible while stopped.
    void tabSkipsHiddenButtons_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("visits");
        QTest::newRow("Tab, stopped") << ""
                                      << "<Tab>" << QStringList{"sec", "alkaa", "min"};
        QTest::newRow("Shift+Tab, stopped") << ""
                                            << "<BackTab>" << QStringList{"alkaa", "sec", "min"};
        // Started with Enter: the start and sound buttons hide, the focus is
        // in the minutes field.
        QTest::newRow("Tab, running") << "1<Tab>5<Enter>"
                                      << "<Tab>" << QStringList{"sec", "seis", "min"};
        QTest::newRow("Shift+Tab, running") << "1<Tab>5<Enter>"
                                            << "<BackTab>" << QStringList{"seis", "sec", "min"};
        // A character typed during a countdown shows the start button again.
        QTest::newRow("Tab, running with both buttons shown")
            << "1<Tab>5<Enter>1"
            << "<Tab>" << QStringList{"sec", "alkaa", "seis", "min"};
    }
    void tabSkipsHiddenButtons()
    {
        QFETCH(QString, setup);
        QFETCH(QString, key);
        QFETCH(QStringList, visits);
        typeKeys(setup);
        // Both setups end in the minutes field: the empty one because the window opens there, the
        // others because a start moves the focus there. The walk counts from that field, so it
        // must not begin sooner.
        QTRY_COMPARE(QApplication::focusWidget(), main().MaskEdit1);
        for (const QString& next : visits) {
            typeKeys(key);
            QCOMPARE(QApplication::focusWidget(), controlByName(next));
        }
    }

    // A field holds two characters, and an unfilled place reads as a blank: "5" typed over the
    // selected "00" gives "5 ". The rows name the texts after the last key, the message of the one
    // box expected (empty for none), the field left with the focus, and whether the countdown
    // runs.
    void fieldKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("wantMinutes");
        QTest::addColumn<QString>("wantSeconds");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("running");
        const QString none;
        const QString onlyNumbers = qs(messages::OnlyWholeNumbers);
        QTest::newRow("digit over the selection goes first") << "5"
                                                             << "5 "
                                                             << "00" << none << "min" << false;
        QTest::newRow("second digit fills the field") << "53"
                                                      << "53"
                                                      << "00" << none << "min" << false;
        QTest::newRow("third digit is not taken") << "531"
                                                  << "53"
                                                  << "00" << none << "min" << false;
        QTest::newRow("backspace over the selection blanks both") << "<BS>"
                                                                  << "  "
                                                                  << "00" << none << "min" << false;
        // Home drops the selection and puts the caret before the first character, so Delete blanks
        // that place alone: "00" becomes " 0".
        QTest::newRow("delete at the caret blanks one") << "<Home><Del>"
                                                        << " 0"
                                                        << "00" << none << "min" << false;
        QTest::newRow("letter refused in minutes") << "a"
                                                   << "00"
                                                   << "00" << onlyNumbers << "min" << false;
        QTest::newRow("blank refused in seconds") << "<Tab> "
                                                  << "00"
                                                  << "00" << onlyNumbers << "sec" << false;
        QTest::newRow("Ctrl+V refused") << "<Ctrl+V>"
                                        << "00"
                                        << "00" << onlyNumbers << "min" << false;
        QTest::newRow("Enter in minutes pads and moves on") << "5<Enter>"
                                                            << "05"
                                                            << "00" << none << "sec" << false;
        // The limit of 59 is checked at the start, not on leaving the field, so 75 stays and the
        // focus moves on without a box.
        QTest::newRow("Enter in minutes keeps an over-59 text") << "75<Enter>"
                                                                << "75"
                                                                << "00" << none << "sec" << false;
        // The two Tabs after 12 pass over the start button and back to the minutes field. Esc
        // there clears the seconds too, though they were typed on an earlier visit.
        QTest::newRow("Esc in minutes resets both while stopped") << "<Tab>12<Tab><Tab>34<Esc>"
                                                                  << "00"
                                                                  << "00" << none << "min" << false;
        // Esc in the seconds field brings back the texts saved by the last start. No start has
        // been made yet, so both come back blank, not as "00".
        QTest::newRow("Esc in seconds before any start blanks both")
            << "<Tab><Esc>"
            << "  "
            << "  " << none << "min" << false;
        QTest::newRow("Enter in seconds with both 00")
            << "<Tab><Enter>"
            << "00"
            << "00" << qs(messages::BothZeroOnEnter) << "sec" << false;
        QTest::newRow("Enter in seconds starts") << "3<Tab>30<Enter>"
                                                 << "03"
                                                 << "30" << none << "min" << true;
        // The minutes are checked before the seconds are padded, which is why the seconds still
        // read "1 ". In the next row the minutes pass and are already padded to "03" when the
        // seconds fail.
        QTest::newRow("start refuses over-59 minutes")
            << "75<Enter>1<Enter>"
            << "75"
            << "1 " << qs(messages::MinutesOver59) << "min" << false;
        QTest::newRow("start refuses over-59 seconds")
            << "3<Tab>75<Enter>"
            << "03"
            << "75" << qs(messages::SecondsOver59) << "sec" << false;
        // Blank seconds are not the text "00", so the check made on Enter lets them through. The
        // start then reads them as zero and refuses with its own message, and the focus goes to
        // the minutes instead of staying in the seconds.
        QTest::newRow("blank seconds read as zero")
            << "<Tab><BS><Enter>"
            << "00"
            << "00" << qs(messages::BothZeroOnStart) << "min" << false;
        // The start saves the texts as typed, before padding, so Esc brings back "5 " and two
        // blanks and not "05" and "00".
        QTest::newRow("Esc in seconds stops and restores") << "5<Tab><BS><Enter><Tab><Esc>"
                                                           << "5 "
                                                           << "  " << none << "min" << false;
    }
    void fieldKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, wantMinutes);
        QFETCH(QString, wantSeconds);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(bool, running);

        // Starts as true, so the check below passes only if the handler ran and saw the window
        // leave the layer. qWaitFor gives true once that happens, hence the negation.
        bool onTopDuringBox = true;
        // The window manager takes the main window out of the stay-on-top layer
        // in its own time: waited for while the box is open.
        ModalBox boxes([&](QMessageBox&) {
            onTopDuringBox = !QTest::qWaitFor([&] { return !XWindow::isAbove(main()); });
        });
        // The box opens inside this call, and the key that caused it does not return until the box
        // is closed. All that follows sees the state after the box.
        typeKeys(keys);
        QCOMPARE(minutes(), wantMinutes);
        QCOMPARE(seconds(), wantSeconds);
        if (message.isEmpty()) {
            QCOMPARE(boxes.count(), 0);
        } else {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.at(0).caption, QStringLiteral("Naksuri"));
            QCOMPARE(boxes.at(0).text, message);
            QCOMPARE(boxes.at(0).icon, QMessageBox::Critical);
            QVERIFY(!onTopDuringBox);
            QTRY_VERIFY(XWindow::isAbove(main()));
        }
        QTRY_COMPARE(QApplication::focusWidget(), fieldByName(focus));
        QCOMPARE(main().Timer1->isEnabled(), running);
        QCOMPARE(main().seis->isVisible(), running);
        // A stopped window must show the start button. During a countdown it may be hidden or
        // shown, since typing brings it back.
        QVERIFY(main().alkaa->isVisible() || running);
    }

    // 999 ms leave 02 standing and one more makes the full second, so the display changes exactly
    // at the end of a period. On reaching 00 the timer stops and the buttons swap back.
    void countsDownOnScreenAndExpires()
    {
        typeKeys(QStringLiteral("<Tab>02<Enter>"));
        QVERIFY(main().seis->isVisible());
        QVERIFY(!main().alkaa->isVisible());
        QVERIFY(!main().WavFile->isVisible());
        m_windows->tick(999ms);
        QCOMPARE(seconds(), QStringLiteral("02"));
        m_windows->tick(1ms);
        QCOMPARE(seconds(), QStringLiteral("01"));
        QCOMPARE(minutes(), QStringLiteral("00"));
        m_windows->tick();
        QCOMPARE(seconds(), QStringLiteral("00"));
        QVERIFY(!main().Timer1->isEnabled());
        QVERIFY(main().alkaa->isVisible());
        QVERIFY(main().WavFile->isVisible());
        QVERIFY(!main().seis->isVisible());
    }

    // A refused letter opens a box in the middle of a 2 second countdown, which has to run out
    // while the box is still up.
    void countdownGoesOnWhileAnErrorBoxIsOpen()
    {
        typeKeys(QStringLiteral("<Tab>02<Enter>"));
        QString seenWhileOpen;
        ModalBox boxes([&](QMessageBox&) {
            // The ticks come from the box's own event loop.
            m_windows->advanceClock(2s);
            // On a timeout this macro leaves the handler, and seenWhileOpen stays empty. The
            // comparison after the box then fails too, so an expiry that came only after closing
            // does not pass.
            QTRY_COMPARE_WITH_TIMEOUT(seconds(), QStringLiteral("00"), 4000);
            seenWhileOpen = seconds();
        });
        // A start leaves the focus in the minutes field, so the letter lands there and is refused.
        typeKeys(QStringLiteral("x"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(seenWhileOpen, QStringLiteral("00"));
        QVERIFY(!main().Timer1->isEnabled());
    }

    void catchesUpAfterAStall()
    {
        // The clock jumps 8 minutes (a suspended machine): the countdown is 8
        // minutes further on at the next tick, and expires if that passes zero.
        typeKeys(QStringLiteral("9<Tab>30<Enter>"));
        // 9:30 less 8 minutes is 1:30. The second jump would end 6:30 below zero, and the display
        // must stop at 00:00 instead of wrapping round.
        m_windows->tick(8min);
        QCOMPARE(minutes(), QStringLiteral("01"));
        QCOMPARE(seconds(), QStringLiteral("30"));
        m_windows->tick(8min);
        QCOMPARE(minutes(), QStringLiteral("00"));
        QCOMPARE(seconds(), QStringLiteral("00"));
        QVERIFY(!main().Timer1->isEnabled());
    }

    // A failed start during a countdown keeps what it read before the failing
    // check, and the countdown goes on with it in the period it was in.
    void failedStartDuringACountdown()
    {
        typeKeys(QStringLiteral("5<Tab>30<Enter>"));
        // 600 ms into the first period. The box and the failed start must not begin a new period,
        // which the ticks at the end measure.
        m_windows->tick(600ms);
        QCOMPARE(seconds(), QStringLiteral("30"));

        bool onTopDuringBox = true;
        // The window manager takes the main window out of the stay-on-top layer
        // in its own time: waited for while the box is open.
        ModalBox boxes([&](QMessageBox&) {
            onTopDuringBox = !QTest::qWaitFor([&] { return !XWindow::isAbove(main()); });
        });
        // The focus is in the minutes field after the start, so one Tab reaches the seconds. The
        // minutes pass their check, then 75 is read and refused.
        typeKeys(QStringLiteral("<Tab>75<Enter>"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.at(0).text, qs(messages::SecondsOver59));
        QVERIFY(!onTopDuringBox);
        QTRY_VERIFY(XWindow::isAbove(main()));
        // The seconds field is entered afresh: whole text selected.
        QTRY_COMPARE(QApplication::focusWidget(), main().MaskEdit2);
        QCOMPARE(main().MaskEdit2->selectedText(), QStringLiteral("75"));
        QCOMPARE(minutes(), QStringLiteral("05"));
        // The second start read the minutes from the running display, where they were already
        // padded, so "05" is saved in place of the "5 " first typed. The seconds are saved before
        // their check, hence the refused 75.
        QCOMPARE(TestProbe::countdown(main()).AlkuMinuutit, std::string("05"));
        QCOMPARE(TestProbe::countdown(main()).AlkuSekunnit, std::string("75"));
        QVERIFY(main().Timer1->isEnabled());
        QVERIFY(main().seis->isVisible());

        // The next tick comes when the first period ends, counting on from 5:75.
        m_windows->tick(399ms);
        QCOMPARE(seconds(), QStringLiteral("75"));
        m_windows->tick(1ms);
        QCOMPARE(minutes(), QStringLiteral("05"));
        QCOMPARE(seconds(), QStringLiteral("74"));
    }

    // Enter in the minutes field takes the typed minutes into a running
    // countdown; the saved start texts and the period stay.
    void enterInMinutesDuringACountdown()
    {
        typeKeys(QStringLiteral("3<Tab>20<Enter>"));
        m_windows->tick(600ms);
        typeKeys(QStringLiteral("10<Enter>"));
        QCOMPARE(minutes(), QStringLiteral("10"));
        QCOMPARE(QApplication::focusWidget(), main().MaskEdit2);
        QVERIFY(main().Timer1->isEnabled());
        QVERIFY(main().alkaa->isVisible()); // any typed character shows it

        // 600 + 400 ms complete the period begun by the start, so the seconds go from 20 to 19
        // while the minutes stay at the 10 just entered.
        m_windows->tick(400ms);
        QCOMPARE(minutes(), QStringLiteral("10"));
        QCOMPARE(seconds(), QStringLiteral("19"));
        // Esc in the seconds field stops and brings back the last start's texts.
        typeKeys(QStringLiteral("<Esc>"));
        QVERIFY(!main().Timer1->isEnabled());
        // "3 " and not "10": Enter in the minutes field changed the running time but not the texts
        // saved by the start.
        QCOMPARE(minutes(), QStringLiteral("3 "));
        QCOMPARE(seconds(), QStringLiteral("20"));
    }

    // Only a plain Enter (or Space) clicks a focused start or stop button.
    void enterClicksAFocusedButtonOnlyWithoutModifiers_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("clicks");
        // The typed 1 keeps the time above zero, so that a click really starts. Two Tabs then lead
        // from the minutes over the seconds to the start button.
        const QString onStart = QStringLiteral("1<Tab><Tab>");
        // Once running, the focus is back in the minutes field and the start button is hidden, so
        // the same two Tabs end on the stop button.
        const QString onStop = QStringLiteral("1<Tab>5<Enter><Tab><Tab>");
        const auto none = Qt::KeyboardModifiers();
        const auto keypad = Qt::KeyboardModifiers(Qt::KeypadModifier);
        // clang-format off
        QTest::newRow("Enter on start") << onStart << "alkaa" << int(Qt::Key_Return) << none << true;
        // The keypad's Enter brings KeypadModifier along by itself, so that flag must not count as
        // a held modifier. Together with Ctrl, as in a row below, the click is refused.
        QTest::newRow("keypad Enter on start") << onStart << "alkaa" << int(Qt::Key_Enter) << keypad << true;
        QTest::newRow("Space on start") << onStart << "alkaa" << int(Qt::Key_Space) << none << true;
        QTest::newRow("Shift+Enter on start") << onStart << "alkaa" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Enter on start") << onStart << "alkaa" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+keypad Enter on start") << onStart << "alkaa" << int(Qt::Key_Enter) << (Qt::ControlModifier | Qt::KeypadModifier) << false;
        QTest::newRow("Enter on stop") << onStop << "seis" << int(Qt::Key_Return) << none << true;
        QTest::newRow("Shift+Enter on stop") << onStop << "seis" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Enter on stop") << onStop << "seis" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        // clang-format on
    }
    void enterClicksAFocusedButtonOnlyWithoutModifiers()
    {
        QFETCH(QString, setup);
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, clicks);
        typeKeys(setup);
        auto* focused = main().findChild<QPushButton*>(button);
        QCOMPARE(QApplication::focusWidget(), focused);
        // Read before the key. Either button turns the countdown to its other state, so a click
        // must flip this value and a refused key must leave it alone.
        const bool wasRunning = main().Timer1->isEnabled();
        QSignalSpy clicked(focused, &QPushButton::clicked);
        QTest::keyClick(focused, Qt::Key(key), modifiers);
        QCOMPARE(clicked.count(), clicks ? 1 : 0);
        QCOMPARE(main().Timer1->isEnabled(), clicks ? !wasRunning : wasRunning);
    }

    // Coming back to the window from another one carries on the visit to the
    // field: caret, selection and the text Esc goes back to are kept.
    void switchingWindowsLeavesTheFieldAsItWas()
    {
        // After the 5 the caret stands behind it and nothing is selected, a state that a fresh
        // entry into the field would lose.
        typeKeys(QStringLiteral("5"));
        QCOMPARE(minutes(), QStringLiteral("5 "));
        QWidget other;
        other.setWindowTitle(QStringLiteral("muu"));
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        main().activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &main());
        QCOMPARE(QApplication::focusWidget(), main().MaskEdit1);
        // "53" shows that the visit went on. Had the return selected the whole field, the 3 would
        // have replaced it and left "3 ".
        typeKeys(QStringLiteral("3"));
        QCOMPARE(minutes(), QStringLiteral("53"));
        typeKeys(QStringLiteral("<Esc>"));
        QCOMPARE(minutes(), QStringLiteral("00"));
    }

    // Re-entering a field after an error box, when the window gets the
    // activation back only after the box is gone, still selects the field.
    void errorBoxReentersTheField_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("selected");
        // The 5 is taken and the letter refused, so the field keeps "5 ", and the selection must
        // cover the blank as well.
        QTest::newRow("letter in minutes") << "5a"
                                           << "min"
                                           << "5 ";
        QTest::newRow("letter in seconds") << "<Tab>4x"
                                           << "sec"
                                           << "4 ";
        QTest::newRow("over-59 seconds") << "1<Tab>75<Enter>"
                                         << "sec"
                                         << "75";
    }
    void errorBoxReentersTheField()
    {
        QFETCH(QString, keys);
        QFETCH(QString, field);
        QFETCH(QString, selected);
        ModalBox boxes;
        typeKeys(keys);
        QCOMPARE(boxes.count(), 1);
        // The activation is awaited first, because the field is selected again when the window
        // gets it back. Reading the selection earlier could catch the moment before.
        QTRY_COMPARE(QApplication::activeWindow(), &main());
        QTRY_COMPARE(QApplication::focusWidget(), fieldByName(field));
        QCOMPARE(static_cast<QLineEdit*>(fieldByName(field))->selectedText(), selected);
        // The next digit replaces the whole text.
        typeKeys(QStringLiteral("7"));
        // fieldText is compared with its blank: "7 " means that the digit replaced both characters
        // and was not added at the caret.
        QCOMPARE(static_cast<MaskEdit*>(fieldByName(field))->fieldText(), std::string("7 "));
    }

    void f1OpensHelpFromFieldsAndWindowOnly_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("opens");
        QTest::newRow("minutes field") << "" << true;
        QTest::newRow("seconds field") << "<Tab>" << true;
        QTest::newRow("start button") << "<Tab><Tab>" << false;
        // The first Enter moves from the minutes to the seconds and the second starts. The Tabs
        // then reach the stop button, as start is hidden.
        QTest::newRow("stop button, running") << "1<Enter>5<Enter><Tab><Tab>" << false;
    }
    void f1OpensHelpFromFieldsAndWindowOnly()
    {
        QFETCH(QString, setup);
        QFETCH(bool, opens);
        typeKeys(setup);
        typeKeys(QStringLiteral("<F1>"));
        QTRY_COMPARE(help().isVisible(), opens);
        if (opens) {
            // The window manager takes the help window in before it follows the program's
            // placement, so a (wrong) move of the activation would have come by then.
            VERIFY_STEP(m_windows->waitForHelpPlaced());
            QVERIFY(main().isActiveWindow());
            // This holds for the row that pressed F1 in the seconds field too: opening help brings
            // the focus to the minutes and selects them.
            QCOMPARE(QApplication::focusWidget(), main().MaskEdit1);
            QCOMPARE(main().MaskEdit1->selectedText(), QStringLiteral("00"));
        }
    }

    // A start by mouse hides the very button clicked and leaves the focus on the window itself,
    // not in the minutes field as Enter does. F1 must still work from there.
    void f1ReachesTheWindowAfterTheStartButtonHidItself()
    {
        typeKeys(QStringLiteral("<Tab>05"));
        QTest::mouseClick(main().alkaa, Qt::LeftButton);
        QVERIFY(main().Timer1->isEnabled());
        QCOMPARE(QApplication::focusWidget(), &main());
        QTest::keyClick(&main(), Qt::Key_F1);
        QTRY_VERIFY(help().isVisible());
    }

    // Start covers x 52 to 70 and y 0 to 19, stop x 53 to 71 and y 0 to 18. With both shown and
    // stop on top, column 52 and row 19 are what is left of start, and (60, 8) lies in both.
    void stopButtonCoversStartButtonButTwoEdges_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("start");
        QTest::newRow("middle reaches stop") << QPoint(60, 8) << false;
        QTest::newRow("leftmost column reaches start") << QPoint(52, 8) << true;
        QTest::newRow("bottom row reaches start") << QPoint(60, 19) << true;
    }
    void stopButtonCoversStartButtonButTwoEdges()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, start);
        // Enter pads the minutes to "01" and moves on, and the next Enter starts with the seconds
        // left at 00, which is allowed as the minutes are not zero.
        typeKeys(QStringLiteral("1<Enter>"));
        typeKeys(QStringLiteral("<Enter>"));
        QVERIFY(main().seis->isVisible());
        typeKeys(QStringLiteral("1")); // any typed character shows the start button again
        QVERIFY(main().alkaa->isVisible());
        // childAt gives the topmost visible child at a point, so both buttons have to be showing
        // for this to test their stacking.
        QCOMPARE(main().childAt(at), start ? main().alkaa : main().seis);
    }

    void stayOnTopSurvivesHelpOpening()
    {
        // Where the window manager has the window, as the user sees it: Qt learns its own frame
        // margins a little later, so its pos() may still change by the title bar meanwhile.
        const QPoint before = XWindow::outerFrame(main()).topLeft();
        typeKeys(QStringLiteral("<F1>"));
        QTRY_VERIFY(help().isVisible());
        // Awaited before the position is compared, so that the window has its place in the stack
        // again and a move made along the way would show.
        QTRY_VERIFY(XWindow::isAbove(main()));
        QCOMPARE(XWindow::outerFrame(main()).topLeft(), before);
        QCOMPARE(minutes(), QStringLiteral("00"));
    }
};

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
