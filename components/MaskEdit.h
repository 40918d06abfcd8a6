// SPDX-License-Identifier: MIT
#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <functional>
#include <string>
#include <string_view>

namespace naksuri {

// A two-position time field. Each position holds a digit, "+", "-" or a blank;
// the field text is always exactly two characters, a blank reading as a space.
//
// A key goes through these stages, in this order:
//   1. onKeyDown (every key that goes down, e.g. F1), run under the error box
//      (runHandler); if it did not run to its end, stop here;
//   2. the field's own key-down editing: Backspace blanks the position before
//      the caret (both when all is selected), Delete the one at the caret,
//      Left/Right/Home/End move the caret;
//   3. for a key that types a character (digits, letters, Backspace '\b',
//      Enter '\r', Esc '\x1b', Ctrl+letter control characters such as Ctrl+V
//      '\x16'), onKeyPress under the error box; if it did not run to its end
//      (it raised), stop here and the character is not taken;
//   4. the field's own handling of the character: a digit goes into the caret
//      position (after blanking both when all is selected); Esc puts back the
//      text the field had when last written by the program or entered.
// Entering the field through the keyboard focus (Tab, Shift+Tab, or from code with enter())
// selects its whole text and records it as the Esc text. A mouse click keeps the caret where it
// put it. The window becoming active again is no entry: caret, selection and Esc text stay.
// Pasting without a typed character (Shift+Insert, the context menu, a middle click) goes through
// the mask only: characters a position cannot hold arrive as blanks.
class MaskEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit MaskEdit(QWidget* parent = nullptr);

    std::string fieldText() const;
    // Keeps the first two characters, fills missing ones with blanks; the result
    // becomes the Esc text.
    void setFieldText(std::string_view text);

    // Gives the field the keyboard focus as the program's own entry: whole text selected, Esc
    // text recorded. In a window that is not active yet the entry takes place when the
    // activation arrives.
    void enter();

    // The window's handlers of a key going down and of a typed character (stages 1 and 3),
    // which the window sets.
    std::function<void(int qtKey, Qt::KeyboardModifiers modifiers)> onKeyDown;
    std::function<void(char key)> onKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void handleTypedChar(char key, QKeyEvent* event);
    void pasteThroughMask(QClipboard::Mode mode);
    void writeText(const QString& text);

    QString m_escText;
    bool m_enterOnActivation = false;
};

} // namespace naksuri
