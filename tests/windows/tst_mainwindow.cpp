// SPDX-License-Identifier: MIT
#include "MaskEdit.h"
#include "ModalBox.h"
#include "NumeroKenttaVirhe.h"
#include "StayOnTop.h"
#include "TAboutBox.h"
#include "TPaaLomake.h"
#include "Timer.h"
#include "Tohjet.h"
#include "VisibleWindows.h"
#include "WindowFrame.h"
#include "XWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace naksuri;

namespace {

QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Types a sequence into whichever widget has the focus at each step, as a user
// would: plain characters, and <Tab>, <Enter>, <Esc>, <BS>, <Del>, <F1>,
// <Ctrl+V>, <End>, <Home>, <Left> for keys.
void typeKeys(const QString& keys)
{
    static const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> named{
        {QStringLiteral("Tab"), {Qt::Key_Tab, Qt::NoModifier}},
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
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY2(target, "nothing has the keyboard focus");
        if (keys[i] == QLatin1Char('<')) {
            const qsizetype end = keys.indexOf(QLatin1Char('>'), i);
            const auto key = named.value(keys.mid(i + 1, end - i - 1));
            QTest::keyClick(target, key.first, key.second);
            i = end;
        } else {
            QTest::keyClick(target, keys[i].toLatin1());
        }
    }
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TPaaLomake> m_main;
    std::unique_ptr<TAboutBox> m_about;
    std::unique_ptr<Tohjet> m_help;

    TPaaLomake& main() { return *m_main; }
    QString minutes() { return QString::fromStdString(main().MaskEdit1->fieldText()); }
    QString seconds() { return QString::fromStdString(main().MaskEdit2->fieldText()); }
    QWidget* fieldByName(const QString& name)
    {
        return name == QLatin1String("min") ? static_cast<QWidget*>(main().MaskEdit1)
                                            : static_cast<QWidget*>(main().MaskEdit2);
    }

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Naksuri")); }

    void init()
    {
        m_main = std::make_unique<TPaaLomake>();
        m_about = std::make_unique<TAboutBox>(*m_main);
        m_help = std::make_unique<Tohjet>(*m_main);
        m_help->setAboutBox(*m_about);
        m_main->setHelpWindow(m_help.get());
        m_main->show();
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        // Tests that move or compare positions start from the framed, centred window.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QTRY_VERIFY_WITH_TIMEOUT(!frameMargins(*m_main).isNull(), 10000);
        const QRect outer = outerGeometry(*m_main, frameMargins(*m_main));
        QTRY_COMPARE_WITH_TIMEOUT(
            outerGeometry(*m_main, frameMargins(*m_main)).topLeft(),
            QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2),
            10000);
    }

    void cleanup()
    {
        m_help.reset();
        m_about.reset();
        m_main.reset();
        QTRY_VERIFY(!anyWindowVisible());
    }

    void startsCentredOnTopWithMinutesSelected()
    {
        QCOMPARE(XWindow::netWmName(main()), QStringLiteral("Naksuri"));
        QCOMPARE(main().size(), QSize(113, 20));
        QTRY_VERIFY(XWindow::isAbove(main()));

        QCOMPARE(minutes(), QStringLiteral("00"));
        QCOMPARE(seconds(), QStringLiteral("00"));
        QVERIFY(main().alkaa->isVisible());
        QVERIFY(!main().seis->isVisible());
        QVERIFY(main().WavFile->isVisible());
        QVERIFY(main().Help->isVisible());
        QVERIFY(!main().Timer1->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), main().MaskEdit1);
        QCOMPARE(main().MaskEdit1->selectedText(), QStringLiteral("00"));
    }

    void controlsHavePlaceAndHint_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("hint");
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
            QVERIFY(control->toolTip().endsWith(QStringLiteral(" Versio 1.0")));
        }
    }

    void tabVisitsFieldsAndShownButtons()
    {
        typeKeys(QStringLiteral("<Tab>"));
        QCOMPARE(QApplication::focusWidget(), main().MaskEdit2);
        typeKeys(QStringLiteral("<Tab>"));
        QCOMPARE(QApplication::focusWidget(), main().alkaa);
        typeKeys(QStringLiteral("<Tab>"));
        QCOMPARE(QApplication::focusWidget(), main().MaskEdit1);
    }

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
        QTest::newRow("Enter in minutes keeps an over-59 text") << "75<Enter>"
                                                                << "75"
                                                                << "00" << none << "sec" << false;
        QTest::newRow("Esc in minutes resets both while stopped") << "<Tab>12<Tab><Tab>34<Esc>"
                                                                  << "00"
                                                                  << "00" << none << "min" << false;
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
        QTest::newRow("start refuses over-59 minutes")
            << "75<Enter>1<Enter>"
            << "75"
            << "1 " << qs(messages::MinutesOver59) << "min" << false;
        QTest::newRow("start refuses over-59 seconds")
            << "3<Tab>75<Enter>"
            << "03"
            << "75" << qs(messages::SecondsOver59) << "sec" << false;
        QTest::newRow("blank seconds read as zero")
            << "<Tab><BS><Enter>"
            << "00"
            << "00" << qs(messages::BothZeroOnStart) << "min" << false;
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

        bool onTopDuringBox = true;
        ModalBox boxes([&](QMessageBox&) { onTopDuringBox = XWindow::isAbove(main()); });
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
        QVERIFY(main().alkaa->isVisible() || running);
    }

    void countsDownOnScreenAndExpires()
    {
        typeKeys(QStringLiteral("<Tab>02<Enter>"));
        QVERIFY(main().seis->isVisible());
        QVERIFY(!main().alkaa->isVisible());
        QVERIFY(!main().WavFile->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(seconds(), QStringLiteral("01"), 2000);
        QCOMPARE(minutes(), QStringLiteral("00"));
        QTRY_COMPARE_WITH_TIMEOUT(seconds(), QStringLiteral("00"), 2000);
        QVERIFY(!main().Timer1->isEnabled());
        QVERIFY(main().alkaa->isVisible());
        QVERIFY(main().WavFile->isVisible());
        QVERIFY(!main().seis->isVisible());
    }

    void countdownGoesOnWhileAnErrorBoxIsOpen()
    {
        typeKeys(QStringLiteral("<Tab>02<Enter>"));
        QString seenWhileOpen;
        ModalBox boxes([&](QMessageBox&) {
            QTRY_COMPARE_WITH_TIMEOUT(seconds(), QStringLiteral("00"), 4000);
            seenWhileOpen = seconds();
        });
        typeKeys(QStringLiteral("x"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(seenWhileOpen, QStringLiteral("00"));
        QVERIFY(!main().Timer1->isEnabled());
    }

    void catchesUpAfterAStall()
    {
        // The clock jumps 8 minutes (a suspended machine): the countdown is 8
        // minutes further on at the next tick, and expires if that passes zero.
        std::chrono::nanoseconds now{std::chrono::hours(1)};
        main().Timer1->setClock([&] { return now; });
        typeKeys(QStringLiteral("9<Tab>30<Enter>"));
        now += std::chrono::minutes(8);
        main().Timer1->runDueTicks();
        QCOMPARE(minutes(), QStringLiteral("01"));
        QCOMPARE(seconds(), QStringLiteral("30"));
        now += std::chrono::minutes(8);
        main().Timer1->runDueTicks();
        QCOMPARE(minutes(), QStringLiteral("00"));
        QCOMPARE(seconds(), QStringLiteral("00"));
        QVERIFY(!main().Timer1->isEnabled());
    }

    void f1OpensHelpFromFieldsAndWindowOnly_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("opens");
        QTest::newRow("minutes field") << "" << true;
        QTest::newRow("seconds field") << "<Tab>" << true;
        QTest::newRow("start button") << "<Tab><Tab>" << false;
    }
    void f1OpensHelpFromFieldsAndWindowOnly()
    {
        QFETCH(QString, setup);
        QFETCH(bool, opens);
        typeKeys(setup);
        typeKeys(QStringLiteral("<F1>"));
        QTRY_COMPARE(m_help->isVisible(), opens);
        if (opens) {
            QVERIFY(QTest::qWaitForWindowExposed(m_help.get()));
            // Give the window manager time to (wrongly) move the activation.
            QTest::qWait(300);
            QVERIFY(main().isActiveWindow());
            QCOMPARE(QApplication::focusWidget(), main().MaskEdit1);
            QCOMPARE(main().MaskEdit1->selectedText(), QStringLiteral("00"));
        }
    }

    void f1ReachesTheWindowAfterTheStartButtonHidItself()
    {
        typeKeys(QStringLiteral("<Tab>05"));
        QTest::mouseClick(main().alkaa, Qt::LeftButton);
        QVERIFY(main().Timer1->isEnabled());
        QCOMPARE(QApplication::focusWidget(), &main());
        QTest::keyClick(&main(), Qt::Key_F1);
        QTRY_VERIFY(m_help->isVisible());
    }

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
        typeKeys(QStringLiteral("1<Enter>"));
        typeKeys(QStringLiteral("<Enter>"));
        QVERIFY(main().seis->isVisible());
        typeKeys(QStringLiteral("1")); // any typed character shows the start button again
        QVERIFY(main().alkaa->isVisible());
        QCOMPARE(main().childAt(at), start ? main().alkaa : main().seis);
    }

    void stayOnTopSurvivesHelpOpening()
    {
        const QPoint before = main().pos();
        typeKeys(QStringLiteral("<F1>"));
        QTRY_VERIFY(m_help->isVisible());
        QTRY_VERIFY(XWindow::isAbove(main()));
        QCOMPARE(main().pos(), before);
        QCOMPARE(minutes(), QStringLiteral("00"));
    }
};

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
