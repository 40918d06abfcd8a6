// SPDX-License-Identifier: MIT
#include "components/Hint.h"
#include "tests/support/WindowsLeft.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <memory>

class tst_Hint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void wakeUpDelays();
    void hintIsAlsoTheAccessibleName();
    void restingMouseShowsTheHintAndMovesOn();
};

void tst_Hint::initTestCase()
{
    naksuri::installHintTimings(*qApp);
    naksuri::installHintTimings(*qApp); // twice is harmless
}

void tst_Hint::cleanup()
{
    QToolTip::hideText();
    naksuri::setHintDelay(500);
    QTRY_VERIFY(!QToolTip::isVisible());
    verifyNoWindowLeft();
}

void tst_Hint::wakeUpDelays()
{
    QToolButton button;
    const auto wakeUp = [&] {
        return button.style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &button);
    };
    QCOMPARE(wakeUp(), 500);
    naksuri::setHintDelay(300);
    QCOMPARE(wakeUp(), 300);
    naksuri::setHintDelay(-5);
    QCOMPARE(wakeUp(), 0);
    naksuri::setHintDelay(300);

    // While a hint is on screen the next one comes quickly; Qt's own quick window (a fixed
    // 20 ms) is kept shut so this delay applies.
    auto window = std::make_unique<QWidget>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QToolTip::showText(window->mapToGlobal(QPoint(5, 5)), QStringLiteral("Ohje"), window.get());
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(wakeUp(), 50);
    QCOMPARE(button.style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay, nullptr, &button), 0);
}

void tst_Hint::hintIsAlsoTheAccessibleName()
{
    QWidget window;
    QToolButton button(&window);
    naksuri::setHint(button, QStringLiteral("Valitse \u00e4\u00e4nitiedosto"));
    QCOMPARE(button.toolTip(), QStringLiteral("Valitse \u00e4\u00e4nitiedosto"));
    QCOMPARE(button.toolTipDuration(), 2500);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Valitse \u00e4\u00e4nitiedosto"));
    QCOMPARE(accessible->text(QAccessible::Description),
             QStringLiteral("Valitse \u00e4\u00e4nitiedosto"));

    // A window keeps its title and a text label its text as the name; the hint
    // only describes them.
    window.setWindowTitle(QStringLiteral("Naksuri"));
    naksuri::setHint(window, QStringLiteral("Copyright"));
    QLabel colon(QStringLiteral(":"), &window);
    naksuri::setHint(colon, QStringLiteral("Copyright Versio 1.0"));
    for (QWidget* named : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&colon)}) {
        QAccessibleInterface* other = QAccessible::queryAccessibleInterface(named);
        QVERIFY(other);
        QVERIFY(other->text(QAccessible::Name) != other->text(QAccessible::Description));
    }
}

void tst_Hint::restingMouseShowsTheHintAndMovesOn()
{
    naksuri::setHintDelay(300);
    auto window = std::make_unique<QWidget>(nullptr, Qt::Tool);
    auto* sound = new QToolButton(window.get());
    sound->setGeometry(0, 0, 20, 20);
    naksuri::setHint(*sound, QStringLiteral("Valitse \u00e4\u00e4nitiedosto"));
    auto* help = new QToolButton(window.get());
    help->setGeometry(21, 0, 19, 20);
    naksuri::setHint(*help, QStringLiteral("Ohje"));
    window->resize(40, 20);
    // Shown without being activated, as while another program is active:
    // hints show all the same. And no activation can come late, from a window
    // manager slowed by a busy machine, and take down a hint already shown.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QTest::mouseMove(sound, QPoint(10, 10));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Valitse \u00e4\u00e4nitiedosto"));
    QTest::mouseMove(help, QPoint(9, 10));
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Ohje"));
    QVERIFY(QToolTip::isVisible());
    QVERIFY(!window->isActiveWindow());
}

QTEST_MAIN(tst_Hint)
#include "tst_hint.moc"
