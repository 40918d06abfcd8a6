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
//   1. onKeyDown (every key that goes down, e.g. F1), run through runHandler;
//   2. the field's own key-down editing: Backspace blanks the position before
//      the caret (both when all is selected), Delete the one at the caret,
//      Left/Right/Home/End move the caret;
//   3. for a key that types a character (digits, letters, Backspace '\b',
//      Enter '\r', Esc '\x1b', Ctrl+letter control characters such as Ctrl+V
//      '\x16'), onKeyPress through runHandler; if it raised, stop here and the
//      character is not taken;
//   4. the field's own handling of the character: a digit goes into the caret
//      position (after blanking both when all is selected); Esc puts back the
//      text the field had when last written by the program or entered.
// Entering the field through the keyboard focus (not a mouse click) selects its
// whole text and records it as the Esc text; so does any focus entry that is not a mouse click
// (setFocus() from code, window activation), so code re-enters a field with setFocus().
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
};

} // namespace naksuri
