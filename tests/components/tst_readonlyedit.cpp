// SPDX-License-Identifier: MIT
#include "components/ReadOnlyEdit.h"
#include "tests/support/EditingKeys.h"
#include "tests/support/WindowsLeft.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScopeGuard>
#include <QTest>
#include <memory>

using naksuri::ReadOnlyEdit;

// Each row gets a new window with the read-only field beside an ordinary one of the same text and
// size. The ordinary field serves as the model for the caret; the other tests use the read-only
// field alone.
class tst_ReadOnlyEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void caretLooksAsInAnEditableField_data();
    void caretLooksAsInAnEditableField();
    void caretBlinksWithTheFlashTime();
    void editingChangesNothing_data();
    void editingChangesNothing();
    void screenReadersMeetAReadOnlyText();

private:
    std::unique_ptr<QWidget> m_window;
    ReadOnlyEdit* m_field = nullptr;
    QLineEdit* m_editable = nullptr;
    // The flash time belongs to the whole application. It is saved in init() and put back in
    // cleanup(), so a row that changes it, or fails halfway, does not affect the next one.
    int m_flashTime = 0;
};

void tst_ReadOnlyEdit::init()
{
    m_flashTime = QApplication::cursorFlashTime();
    m_window = std::make_unique<QWidget>();
    m_field = new ReadOnlyEdit(QStringLiteral("59"), m_window.get());
    m_field->setGeometry(8, 8, 25, 21);
    // An ordinary editable field beside it, to compare with.
    m_editable = new QLineEdit(QStringLiteral("59"), m_window.get());
    // The size matches the other field exactly, because the two are compared as images.
    m_editable->setGeometry(40, 8, 25, 21);
    m_window->resize(80, 40);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void tst_ReadOnlyEdit::cleanup()
{
    // Destroys both fields with their window, which must happen before the check that no window is
    // left.
    m_window.reset();
    QApplication::setCursorFlashTime(m_flashTime);
    verifyNoWindowLeft();
}

void tst_ReadOnlyEdit::caretLooksAsInAnEditableField_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("selectAll");
    QTest::newRow("before the text") << 0 << false;
    QTest::newRow("between the digits") << 1 << false;
    QTest::newRow("behind the text") << 2 << false;
    QTest::newRow("whole text selected") << 2 << true;
}

// Drawn the same as the caret of an editable field with the same text.
void tst_ReadOnlyEdit::caretLooksAsInAnEditableField()
{
    QFETCH(int, position);
    QFETCH(bool, selectAll);
    QApplication::setCursorFlashTime(0); // steady: no blink phase to race

    QList<QImage> looks;
    // The cast gives both list entries the same pointer type, which the braced list needs. The
    // order matters too: looks[0] is the read-only field and looks[1] the editable one.
    for (QLineEdit* field : {static_cast<QLineEdit*>(m_field), m_editable}) {
        field->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(field->hasFocus());
        // Comes before selectAll(), because setting the position drops any selection.
        field->setCursorPosition(position);
        if (selectAll)
            field->selectAll();
        looks << field->grab().toImage();
    }
    QCOMPARE(looks[0], looks[1]);

    // Without the focus, no caret.
    m_editable->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(!m_field->hasFocus());
    // Only the caret position differs between the two pictures, as both calls also clear a
    // selection. If an unfocused field drew its caret, it would show at different places and the
    // pictures would differ.
    m_field->setCursorPosition(0);
    const QImage atStart = m_field->grab().toImage();
    m_field->setCursorPosition(1);
    QCOMPARE(m_field->grab().toImage(), atStart);
}

void tst_ReadOnlyEdit::caretBlinksWithTheFlashTime()
{
    // 200 ms is a full cycle, so the caret is shown for about 100 ms and hidden for about 100 ms,
    // and both phases come well within the waiting time below.
    QApplication::setCursorFlashTime(200);
    m_field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(m_field->hasFocus());
    m_field->setCursorPosition(1);
    // Caret shown and hidden in turn: two looks while the field keeps the focus.
    QList<QImage> looks;
    // The lambda is evaluated again and again while events are handled. Each look not seen before
    // is kept, and two different ones prove the blinking.
    QTRY_VERIFY([&] {
        const QImage now = m_field->grab().toImage();
        if (!looks.contains(now))
            looks << now;
        return looks.size() == 2;
    }());
    // Losing the focus would hide the caret as well and give a second look without any blinking,
    // so this rules that out.
    QVERIFY(m_field->hasFocus());
}

void tst_ReadOnlyEdit::editingChangesNothing_data()
{
    QTest::addColumn<QTestEventList>("events");

    QTestEventList digits;
    // Selecting everything first is the harder case: an editable field would now hold "12" instead
    // of "59".
    digits.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    digits.addKeyClicks(QStringLiteral("12"));
    QTest::newRow("digits over the selection") << digits;
    // Called after addColumn(), since rows need their column to exist, and it has to be the same
    // "events" column that the test fetches.
    addEditingKeyRows();
}

void tst_ReadOnlyEdit::editingChangesNothing()
{
    QFETCH(QTestEventList, events);
    // Differs from the field's "59", so any key that pastes would show in the text.
    QApplication::clipboard()->setText(QStringLiteral("07"));
    m_field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(m_field->hasFocus());
    events.simulate(m_field);
    QCOMPARE(m_field->text(), QStringLiteral("59"));
    // Moving and selecting still work.
    QTest::keyClick(m_field, Qt::Key_Home);
    // From the start of the text this selects just the 5, proving that the field ignores changes
    // but not the keys as such.
    QTest::keyClick(m_field, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(m_field->selectedText(), QStringLiteral("5"));
}

void tst_ReadOnlyEdit::screenReadersMeetAReadOnlyText()
{
    // Qt owns the interface and keeps it for the widget, so it is not deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(m_field);
    QVERIFY(accessible);
    // The role is the same as for an editable field; what tells a screen reader that the text
    // cannot be changed is the readOnly state.
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().readOnly);
    QVERIFY(accessible->state().focusable);
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("59"));
}

QTEST_MAIN(tst_ReadOnlyEdit)
#include "tst_readonlyedit.moc"
