// SPDX-License-Identifier: MIT
#include "components/MaskEdit.h"
#include "core/Exception.h"
#include "tests/support/ModalBox.h"
#include "tests/support/WindowsLeft.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using naksuri::MaskEdit;

namespace {

// Counts the key presses that reach a window past its focused child.
class KeyCounter : public QObject
{
public:
    // Grows by one for every key press the watched window is sent. Qt offers a key to the focused
    // child first and passes it on to the parent only if the child ignores it, so 0 means the
    // child kept them all.
    int presses = 0;

protected:
    // Returns false for every event, so the window still handles what it gets; the filter only
    // looks on.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

// Each byte becomes the character with the same code (0xb2 becomes U+00B2), and the length is
// passed explicitly, so a zero byte would not cut the text short.
QString qs(const std::string& text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, so each row works on new fields holding
// "12" and "34". Tests may therefore replace the handlers or the text freely. Most compare the
// two-character text of the field with the characters and key codes its handlers received.
class tst_MaskEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keySequences_data();
    void keySequences();
    void stagesRunInOrder();
    void charactersOutsideLatin1ArriveAsNonDigits();
    void refusedCharacterIsNotTaken_data();
    void refusedCharacterIsNotTaken();
    void failedKeyDownEndsTheKey();
    void keysStayInTheField();
    void tabMovesFocusAndSelectsTheNextField();
    void focusEntry_data();
    void focusEntry();
    void mouseClickEntryKeepsTheCaret();
    void comingBackToTheWindowKeepsTheVisit();
    void enteringWhileTheWindowIsInactive();
    void escGoesBackToTheTextAtEntry();
    void programWrites_data();
    void programWrites();
    void typingAfterAWriteGoesIntoTheFirstPosition();
    void pasteGoesThroughTheMaskOnly_data();
    void pasteGoesThroughTheMaskOnly();

private:
    void enterByKeyboard(MaskEdit& field);
    // Shows `other` as another window and makes it the active one.
    static void activateAnother(QWidget& other);

    // Owns the two fields and the button as child widgets. The raw pointers below are valid only
    // from init() until cleanup() resets this.
    std::unique_ptr<QDialog> m_window;
    MaskEdit* m_field = nullptr;
    MaskEdit* m_other = nullptr;
    QPushButton* m_default = nullptr;
    QByteArray m_typed;   // what reached onKeyPress
    QList<int> m_keyDown; // what reached onKeyDown
};

void tst_MaskEdit::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Naksuri"));
}

void tst_MaskEdit::init()
{
    // A dialog with a default button: Enter in a field must not reach it.
    m_window = std::make_unique<QDialog>();
    m_field = new MaskEdit(m_window.get());
    m_field->setGeometry(1, 0, 40, 24);
    m_other = new MaskEdit(m_window.get());
    m_other->setGeometry(50, 0, 40, 24);
    m_default = new QPushButton(QStringLiteral("OK"), m_window.get());
    m_default->setGeometry(100, 0, 40, 24);
    // A default button is what a QDialog clicks when Enter reaches it. That gives
    // keysStayInTheField() something to notice if the field lets Enter through.
    m_default->setDefault(true);
    // One test object serves all rows, so the records of the previous row must go before the next
    // one starts.
    m_typed.clear();
    m_keyDown.clear();
    m_field->onKeyPress = [this](char key) { m_typed += key; };
    m_field->onKeyDown = [this](int key, Qt::KeyboardModifiers) { m_keyDown << key; };
    // Written before the field is entered below, so "12" is also the text Esc goes back to in
    // every test that starts from here.
    m_field->setFieldText("12");
    m_other->setFieldText("34");
    m_window->resize(150, 30);
    m_window->show();
    m_window->activateWindow();
    // Focus reaches a field only in an active window, and activation arrives later than the
    // request. Without this wait the entry below would be a race.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    enterByKeyboard(*m_field);
}

void tst_MaskEdit::cleanup()
{
    // The dialog must be gone before the check for leftover windows, or it would itself be one.
    // Its fields and button go with it.
    m_window.reset();
    verifyNoWindowLeft();
}

void tst_MaskEdit::activateAnother(QWidget& other)
{
    other.resize(100, 50);
    other.show();
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);
}

// Leaves `field` with the focus and its whole text selected, as after a real Tab, whichever field
// had the focus before.
void tst_MaskEdit::enterByKeyboard(MaskEdit& field)
{
    MaskEdit& other = &field == m_field ? *m_other : *m_field;
    // setFocus() on a widget that already has the focus does nothing, and a dialog may focus its
    // first child when shown. Going through the other field first makes the next call a real focus
    // change, with an entry.
    other.setFocus(Qt::TabFocusReason);
    field.setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field.hasFocus());
}

// The rows share one growing list: newRow() stores a copy, so keys added later do not alter
// earlier rows. Without a clear() in between, a row continues the keys of the one before it; after
// a clear() it starts anew from the selected "12".
void tst_MaskEdit::keySequences_data()
{
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("typed");

    // Each row starts with "12" in a field just entered by the keyboard: all of it selected.
    QTestEventList keys;
    keys.addKeyClick(Qt::Key_5);
    QTest::newRow("digit over the selection blanks both, goes first")
        << keys << "5 " << QByteArray("5");
    // The list still holds the 5, so this row types 5 and then 3: "12" becomes "5 " and then "53".
    keys.addKeyClick(Qt::Key_3);
    QTest::newRow("next digit goes second") << keys << "53" << QByteArray("53");
    // The handler sees the 7 although the field has no position left for it, so the typed bytes
    // are one longer than the text.
    keys.addKeyClick(Qt::Key_7);
    QTest::newRow("digit behind the second position not taken")
        << keys << "53" << QByteArray("537");

    keys.clear();
    keys.addKeyClick(Qt::Key_Backspace);
    QTest::newRow("Backspace over the selection blanks both") << keys << "  " << QByteArray("\b");
    keys.clear();
    // End drops the selection and puts the caret behind the 2, so Backspace blanks one position
    // instead of both.
    keys.addKeyClick(Qt::Key_End);
    keys.addKeyClick(Qt::Key_Backspace);
    QTest::newRow("Backspace blanks the position before the caret")
        << keys << "1 " << QByteArray("\b");
    keys.addKeyClick(Qt::Key_Backspace);
    QTest::newRow("Backspace twice blanks both") << keys << "  " << QByteArray("\b\b");
    keys.clear();
    // Home drops the selection and puts the caret before the 1. Delete blanks it without pulling
    // the rest forward: "12" becomes " 2", not "2 ".
    keys.addKeyClick(Qt::Key_Home);
    keys.addKeyClick(Qt::Key_Delete);
    QTest::newRow("Delete blanks the position at the caret, types nothing")
        << keys << " 2" << QByteArray();
    keys.clear();
    keys.addKeyClick(Qt::Key_Delete);
    QTest::newRow("Delete over the selection blanks both") << keys << "  " << QByteArray();

    keys.clear();
    // End and then Left put the caret between the digits, so the 9 overwrites the 2 and nothing is
    // inserted or shifted.
    keys.addKeyClick(Qt::Key_End);
    keys.addKeyClick(Qt::Key_Left);
    keys.addKeyClick(Qt::Key_9);
    QTest::newRow("digit replaces the position at the caret") << keys << "19" << QByteArray("9");
    keys.clear();
    // The 4 shows that the arrows left the selection alone: it still replaces both digits. Had
    // they moved the caret, one of the old digits would have survived.
    keys.addKeyClick(Qt::Key_Up);
    keys.addKeyClick(Qt::Key_Down);
    keys.addKeyClick(Qt::Key_4);
    QTest::newRow("Up and Down do nothing") << keys << "4 " << QByteArray("4");

    keys.clear();
    // The first character typed is the 5, which makes the text "5 ". Esc then reaches the handler
    // as 0x1b, and the field returns to "12".
    keys.addKeyClick(Qt::Key_5);
    keys.addKeyClick(Qt::Key_Escape);
    QTest::newRow("Esc puts back the text at entry") << keys << "12" << QByteArray("5\x1b");
    keys.clear();
    keys.addKeyClick(Qt::Key_Escape);
    QTest::newRow("Esc without a change does nothing") << keys << "12" << QByteArray("\x1b");
    keys.clear();
    keys.addKeyClick(Qt::Key_Return);
    QTest::newRow("Enter types a carriage return, text stays") << keys << "12" << QByteArray("\r");

    keys.clear();
    // A refused letter leaves even the selected text in place: the blanking seen with a digit
    // happens only for a character the mask takes.
    keys.addKeyClick(Qt::Key_A);
    keys.addKeyClick(Qt::Key_X);
    QTest::newRow("letters reach the handler, the mask refuses them")
        << keys << "12" << QByteArray("ax");
    keys.clear();
    keys.addKeyClick(Qt::Key_Plus);
    QTest::newRow("a sign the handler lets through goes in") << keys << "+ " << QByteArray("+");
    keys.clear();
    // The codes are the letters' places in the alphabet: V is 22 (0x16), C is 3, X is 24 (0x18).
    // The clipboard holds "+a" in this test, so a paste would show as "+ " and a cut as two
    // blanks.
    keys.addKeyClick(Qt::Key_V, Qt::ControlModifier);
    keys.addKeyClick(Qt::Key_C, Qt::ControlModifier);
    keys.addKeyClick(Qt::Key_X, Qt::ControlModifier);
    QTest::newRow("Ctrl+V, Ctrl+C, Ctrl+X type control characters, do nothing more")
        << keys << "12" << QByteArray("\x16\x03\x18");
    keys.clear();
    keys.addKeyClick(Qt::Key_5, Qt::AltModifier);
    QTest::newRow("Alt chord types nothing") << keys << "12" << QByteArray();
    keys.clear();
    // From "+a" the plus fits the first position, while the letter leaves a blank in the second.
    // The handler gets nothing, because pasted text is not typed text.
    keys.addKeyClick(Qt::Key_Insert, Qt::ShiftModifier);
    QTest::newRow("Shift+Insert pastes through the mask, types nothing")
        << keys << "+ " << QByteArray();
}

void tst_MaskEdit::keySequences()
{
    QFETCH(QTestEventList, keys);
    QFETCH(QString, text);
    QFETCH(QByteArray, typed);

    // Set for every row, not only the pasting one, so a key that pastes by mistake changes the
    // text visibly.
    QGuiApplication::clipboard()->setText(QStringLiteral("+a"));
    // The expectations of all rows rest on the whole text being selected at the start, so this is
    // checked before any key is sent.
    QCOMPARE(m_field->selectedText(), QStringLiteral("12"));
    keys.simulate(m_field);
    QCOMPARE(qs(m_field->fieldText()), text);
    QCOMPARE(m_typed, typed);
}

void tst_MaskEdit::stagesRunInOrder()
{
    QStringList trace;
    // Both handlers record the field's text at the moment they are called, which shows whether the
    // field changed before or after each stage. They refer to the local list, so the field must
    // get no keys after this function returns.
    m_field->onKeyDown = [&](int key, Qt::KeyboardModifiers) {
        trace << QStringLiteral("down %1 '%2'").arg(key).arg(qs(m_field->fieldText()));
    };
    m_field->onKeyPress = [&](char key) {
        trace << QStringLiteral("press %1 '%2'").arg(int(key)).arg(qs(m_field->fieldText()));
    };
    QTest::keyClick(m_field, Qt::Key_End);
    // Drops the entry that End made on its way down, so the trace starts with Backspace. The caret
    // stays behind the 2.
    trace.clear();
    QTest::keyClick(m_field, Qt::Key_Backspace);
    QTest::keyClick(m_field, Qt::Key_F1);
    QTest::keyClick(m_field, Qt::Key_7);
    // Backspace blanks when it goes down, before its character reaches the handler; a digit
    // reaches the handler before the field takes it; F1 types no character.
    QCOMPARE(trace, (QStringList{QStringLiteral("down %1 '12'").arg(Qt::Key_Backspace),
                                 QStringLiteral("press 8 '1 '"),
                                 QStringLiteral("down %1 '1 '").arg(Qt::Key_F1),
                                 QStringLiteral("down %1 '1 '").arg(Qt::Key_7),
                                 QStringLiteral("press 55 '1 '")}));
    // Backspace left the caret in the blanked second position, so the 7 lands there beside the 1.
    QCOMPARE(qs(m_field->fieldText()), QStringLiteral("17"));
}

void tst_MaskEdit::charactersOutsideLatin1ArriveAsNonDigits()
{
    // A euro sign and an Arabic-Indic three. Unicode counts the second as a digit, yet both must
    // reach the handler as '?', which the mask refuses. The events are built by hand so that they
    // carry exactly this text.
    for (const QString& text : {QStringLiteral("\u20ac"), QStringLiteral("\u0663")}) {
        QKeyEvent press(QEvent::KeyPress, int(text.front().unicode()), Qt::NoModifier, text);
        QCoreApplication::sendEvent(m_field, &press);
    }
    QCOMPARE(m_typed, QByteArray("??"));
    QCOMPARE(qs(m_field->fieldText()), QStringLiteral("12"));
}

void tst_MaskEdit::refusedCharacterIsNotTaken_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<char>("refused");
    QTest::addColumn<QString>("text");

    // The field is "12" entered by keyboard, then "5" was typed: "5 ".
    QTest::newRow("digit") << int(Qt::Key_7) << '7' << QStringLiteral("5 ");
    // Had the handler let Esc through, the text would be "12" again; the exception stops that step
    // and "5 " stays.
    QTest::newRow("Esc does not put the text back")
        << int(Qt::Key_Escape) << '\x1b' << QStringLiteral("5 ");
    // The 5 is blanked before the handler is asked, so refusing the character comes too late to
    // keep it.
    QTest::newRow("Backspace blanked on key-down already")
        << int(Qt::Key_Backspace) << '\b' << QStringLiteral("  ");
}

void tst_MaskEdit::refusedCharacterIsNotTaken()
{
    QFETCH(int, key);
    QFETCH(char, refused);
    QFETCH(QString, text);

    // Typed while the recording handler from init() is still in place, so this key goes in
    // normally and the field holds "5 ".
    QTest::keyClick(m_field, Qt::Key_5);
    // Refused by raising: the error box says why.
    m_field->onKeyPress = [refused](char typed) {
        if (typed == refused)
            throw naksuri::Exception("Anna vain kokonaislukuja! ");
    };
    {
        // Must exist before the key is sent, since the box opens while the key is being handled.
        // The exception ends in exactly one box and does not travel out of keyClick() into the
        // test.
        ModalBox boxes;
        QTest::keyClick(m_field, Qt::Key(key));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.at(0).text, QStringLiteral("Anna vain kokonaislukuja! "));
    }
    QCOMPARE(qs(m_field->fieldText()), text);
}

void tst_MaskEdit::failedKeyDownEndsTheKey()
{
    // An exception on the way down ends the whole key. The selected "12" is not blanked, as
    // Backspace would otherwise do, and no character reaches onKeyPress.
    m_field->onKeyDown = [](int, Qt::KeyboardModifiers) { throw naksuri::Exception("ohje"); };
    ModalBox boxes;
    QTest::keyClick(m_field, Qt::Key_Backspace);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(qs(m_field->fieldText()), QStringLiteral("12"));
    QCOMPARE(m_typed, QByteArray());
}

void tst_MaskEdit::keysStayInTheField()
{
    KeyCounter windowKeys;
    // The filter is a local object; Qt drops it from the window by itself when it is destroyed at
    // the end of the test.
    m_window->installEventFilter(&windowKeys);
    QSignalSpy defaultClicked(m_default, &QPushButton::clicked);
    QSignalSpy returnPressed(m_field, &QLineEdit::returnPressed);

    QTest::keyClick(m_field, Qt::Key_F1);
    QTest::keyClick(m_field, Qt::Key_F1, Qt::ShiftModifier);
    QTest::keyClick(m_field, Qt::Key_Return);
    QTest::keyClick(m_field, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(m_field, Qt::Key_Escape);

    // The extra Key_Shift comes from keyClick(), which presses the modifier key itself before F1.
    // The keypad modifier has no key of its own and adds no entry.
    QCOMPARE(m_keyDown, (QList<int>{Qt::Key_F1, Qt::Key_Shift, Qt::Key_F1, Qt::Key_Return,
                                    Qt::Key_Enter, Qt::Key_Escape}));
    QCOMPARE(windowKeys.presses, 0);
    QCOMPARE(defaultClicked.size(), 0);
    // One signal for Return and one for the keypad Enter: the field reports both although neither
    // gets as far as the dialog's default button.
    QCOMPARE(returnPressed.size(), 2);
    QVERIFY(m_window->isVisible()); // Esc did not close the dialog either
}

void tst_MaskEdit::tabMovesFocusAndSelectsTheNextField()
{
    QTest::keyClick(m_field, Qt::Key_Tab);
    QTRY_VERIFY(m_other->hasFocus());
    QCOMPARE(m_other->selectedText(), QStringLiteral("34"));
    QTest::keyClick(m_other, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(m_field->hasFocus());
    QCOMPARE(m_field->selectedText(), QStringLiteral("12"));
    // Only m_field records its keys, so these two checks cover the Tab pressed in it: it moved the
    // focus without reaching either handler. The Backtab was sent to the other field.
    QCOMPARE(m_typed, QByteArray());
    QCOMPARE(m_keyDown, QList<int>());
}

// Entering by keyboard or from code selects the whole text. A mouse click or the window becoming
// active again must not, since there the caret already has its place.
void tst_MaskEdit::focusEntry_data()
{
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<bool>("selectsAll");

    QTest::newRow("Tab") << Qt::TabFocusReason << true;
    QTest::newRow("Backtab") << Qt::BacktabFocusReason << true;
    QTest::newRow("from code") << Qt::OtherFocusReason << true;
    QTest::newRow("window activated again") << Qt::ActiveWindowFocusReason << false;
    QTest::newRow("mouse") << Qt::MouseFocusReason << false;
}

void tst_MaskEdit::focusEntry()
{
    QFETCH(Qt::FocusReason, reason);
    QFETCH(bool, selectsAll);

    m_other->setFocus(Qt::TabFocusReason);
    // Drops the selection left over from init(), so a selection found after the focus change can
    // only come from the entry.
    m_field->setCursorPosition(1);
    m_field->setFocus(reason);
    QTRY_VERIFY(m_field->hasFocus());
    QCOMPARE(m_field->selectedText(), selectsAll ? QStringLiteral("12") : QString());
}

void tst_MaskEdit::mouseClickEntryKeepsTheCaret()
{
    m_other->setFocus(Qt::TabFocusReason);
    // Two pixels from the left edge is before the first digit, so the click puts the caret at
    // position 0 and the 9 then replaces the 1, not both digits.
    QTest::mouseClick(m_field, Qt::LeftButton, {}, QPoint(2, m_field->height() / 2));
    QTRY_VERIFY(m_field->hasFocus());
    QVERIFY(!m_field->hasSelectedText());
    QCOMPARE(m_field->cursorPosition(), 0);
    QTest::keyClick(m_field, Qt::Key_9);
    QCOMPARE(qs(m_field->fieldText()), QStringLiteral("92"));
}

// Switching to another window and back is no new entry: caret, selection and
// the text Esc goes back to stay as they were.
void tst_MaskEdit::comingBackToTheWindowKeepsTheVisit()
{
    // Replaces the selected "12" with "5 " and leaves the caret at 1. Both must still be so after
    // the detour to the other window.
    QTest::keyClick(m_field, Qt::Key_5);
    QWidget other;
    activateAnother(other);
    m_window->activateWindow();
    QTRY_VERIFY(m_field->hasFocus());
    QVERIFY(!m_field->hasSelectedText());
    QCOMPARE(m_field->cursorPosition(), 1);
    // Tells the two cases apart: with the caret kept, the 3 completes "53"; had the return
    // selected the text, it would give "3 ". Esc then reaches back to "12", from before the
    // switch.
    QTest::keyClick(m_field, Qt::Key_3);
    QCOMPARE(qs(m_field->fieldText()), QStringLiteral("53"));
    QTest::keyClick(m_field, Qt::Key_Escape);
    QCOMPARE(qs(m_field->fieldText()), QStringLiteral("12"));
}

// The program enters a field of a window that gets the activation only later
// (as after a modal box): the field is entered once the activation arrives.
void tst_MaskEdit::enteringWhileTheWindowIsInactive()
{
    QTest::keyClick(m_field, Qt::Key_5);
    QWidget other;
    activateAnother(other);
    // Entering the other field first makes the next call a new entry into m_field, not the
    // continued visit of the test above.
    m_other->enter();
    m_field->enter();
    QVERIFY(!m_field->hasFocus());
    m_window->activateWindow();
    QTRY_VERIFY(m_field->hasFocus());
    // The late entry is a full one: the text is selected and "5 " becomes what Esc restores. That
    // is why Esc ends at "5 " below and not at the "12" of the first visit.
    QCOMPARE(m_field->selectedText(), QStringLiteral("5 "));
    QTest::keyClick(m_field, Qt::Key_7);
    QCOMPARE(qs(m_field->fieldText()), QStringLiteral("7 "));
    QTest::keyClick(m_field, Qt::Key_Escape);
    QCOMPARE(qs(m_field->fieldText()), QStringLiteral("5 "));
}

void tst_MaskEdit::escGoesBackToTheTextAtEntry()
{
    QTest::keyClick(m_field, Qt::Key_5);
    // Leaving the field closes the visit. The next entry takes "5 " as its starting text, so Esc
    // undoes only the 7 typed afterwards.
    QTest::keyClick(m_field, Qt::Key_Tab);
    QTRY_VERIFY(m_other->hasFocus());
    QTest::keyClick(m_other, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(m_field->hasFocus());
    QTest::keyClick(m_field, Qt::Key_7);
    QCOMPARE(qs(m_field->fieldText()), QStringLiteral("7 "));
    QTest::keyClick(m_field, Qt::Key_Escape);
    QCOMPARE(qs(m_field->fieldText()), QStringLiteral("5 "));
    // Going back by Esc also clears the modified mark that typing the 7 had a reason to set.
    QVERIFY(!m_field->isModified());
}

void tst_MaskEdit::programWrites_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("text");

    QTest::newRow("two digits") << QByteArray("07") << QStringLiteral("07");
    QTest::newRow("one character filled with a blank") << QByteArray("5") << QStringLiteral("5 ");
    QTest::newRow("empty: two blanks") << QByteArray("") << QStringLiteral("  ");
    QTest::newRow("longer: first two kept") << QByteArray("123") << QStringLiteral("12");
    QTest::newRow("blanks and signs kept") << QByteArray(" -") << QStringLiteral(" -");
    // A character that does not fit costs its own position only. "a5" gives " 5", not "5 ", so the
    // digit keeps its place.
    QTest::newRow("what a position cannot hold: blank, rest in place")
        << QByteArray("a5") << QStringLiteral(" 5");
    // The literal is in two pieces because a hex escape takes every hex digit that follows:
    // "\xb23" would be read as one oversized character, not as 0xb2 and '3'.
    QTest::newRow("8-bit superscript two: blank") << QByteArray("\xb2"
                                                                "3")
                                                  << QStringLiteral(" 3");
}

void tst_MaskEdit::programWrites()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, text);

    // The view gets the length from the row's bytes, so the empty row passes a length of 0 and is
    // still expected to give two blanks.
    m_field->setFieldText(std::string_view(written.constData(), written.size()));
    QCOMPARE(qs(m_field->fieldText()), text);
    QCOMPARE(m_field->displayText(), text);
    // What the program wrote is what Esc goes back to.
    QTest::keyClick(m_field, Qt::Key_Home);
    // Changes the first position so that Esc has something to undo: "07" becomes " 7" and must
    // return to "07", not to the "12" at entry. Where that position is blank already, the text
    // simply has to stay.
    QTest::keyClick(m_field, Qt::Key_Delete);
    QTest::keyClick(m_field, Qt::Key_Escape);
    QCOMPARE(qs(m_field->fieldText()), text);
}

void tst_MaskEdit::typingAfterAWriteGoesIntoTheFirstPosition()
{
    // A running countdown rewrites the focused field every second; what the user types next
    // must land in the field.
    QTest::keyClick(m_field, Qt::Key_End);
    // The caret stood behind the second position, where a digit is not taken. Because the write
    // changes the text, typing starts at the first position again, and 1 and 0 give "10";
    // otherwise both would be lost.
    m_field->setFieldText("03");
    QTest::keyClick(m_field, Qt::Key_1);
    QTest::keyClick(m_field, Qt::Key_0);
    QCOMPARE(qs(m_field->fieldText()), QStringLiteral("10"));
    // Writing what the field already shows does not move the caret.
    m_field->setFieldText("10");
    QTest::keyClick(m_field, Qt::Key_Home);
    QTest::keyClick(m_field, Qt::Key_Right);
    // With the caret at 1 and the same text written again, the position must survive, or a
    // repeated write would disturb someone who is moving about in the field.
    m_field->setFieldText("10");
    QCOMPARE(m_field->cursorPosition(), 1);
}

void tst_MaskEdit::pasteGoesThroughTheMaskOnly_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("text");

    // Runs the same four texts through each of the three ways to paste, twelve rows in all, since
    // each way must end in the same mask.
    for (const QString& how : {QStringLiteral("Shift+Insert"), QStringLiteral("context menu"),
                               QStringLiteral("middle click")}) {
        QTest::addRow("%s, sign and letter", qPrintable(how)) << how << "+a"
                                                              << "+ ";
        QTest::addRow("%s, letter first", qPrintable(how)) << how << "a5"
                                                           << " 5";
        QTest::addRow("%s, other Unicode digit", qPrintable(how)) << how << "\u00b23"
                                                                  << " 3";
        QTest::addRow("%s, long text", qPrintable(how)) << how << "987"
                                                        << "98";
    }
}

void tst_MaskEdit::pasteGoesThroughTheMaskOnly()
{
    QFETCH(QString, how);
    QFETCH(QString, clipboard);
    QFETCH(QString, text);

    if (how == QStringLiteral("Shift+Insert")) {
        QGuiApplication::clipboard()->setText(clipboard);
        QTest::keyClick(m_field, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (how == QStringLiteral("context menu")) {
        QGuiApplication::clipboard()->setText(clipboard);
        const QPoint at(2, 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_field->mapToGlobal(at));
        QCoreApplication::sendEvent(m_field, &event);
        // Waits for the popup, since the menu need not be up when sendEvent() returns.
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Found by the object name Qt gives the action in a line edit's standard menu, which does
        // not depend on the language of its label.
        auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
        QVERIFY(paste);
        paste->trigger();
        // trigger() runs the action without closing the menu. It is closed here and waited for, so
        // no popup is left when cleanup() looks for windows.
        menu->close();
        QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
    } else {
        QClipboard* board = QGuiApplication::clipboard();
        // Only some platforms, such as X11, have a selection clipboard to paste from with the
        // middle button; elsewhere these rows are skipped, not failed.
        if (!board->supportsSelection())
            QSKIP("no selection clipboard here");
        board->setText(clipboard, QClipboard::Selection);
        QTest::mouseClick(m_field, Qt::MiddleButton, {}, QPoint(2, m_field->height() / 2));
    }
    QCOMPARE(qs(m_field->fieldText()), text);
    QCOMPARE(m_typed, QByteArray()); // no typed character on the way
    // A paste counts as a change by the user, although no typed character was reported.
    QVERIFY(m_field->isModified());
}

QTEST_MAIN(tst_MaskEdit)
#include "tst_maskedit.moc"
