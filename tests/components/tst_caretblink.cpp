// SPDX-License-Identifier: MIT
#include "components/CaretBlink.h"
#include "tests/support/WindowsLeft.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace std::chrono_literals;

// The caret goes steady after a while without input and blinks again at the
// next key, so an idle timer costs no repaints.
class tst_CaretBlink : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { verifyNoWindowLeft(); }

    void steadyWhenIdleBlinkingOnInput()
    {
        const int blinking = QApplication::cursorFlashTime();
        QVERIFY(blinking > 0);
        naksuri::installCaretBlinkTimeout(*qApp, 50ms);
        QTRY_COMPARE(QApplication::cursorFlashTime(), 0);

        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QTest::keyClick(&edit, Qt::Key_5);
        QCOMPARE(QApplication::cursorFlashTime(), blinking);
        QTRY_COMPARE(QApplication::cursorFlashTime(), 0);
    }
};

QTEST_MAIN(tst_CaretBlink)
#include "tst_caretblink.moc"
