// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>
#include <QTimer>

namespace naksuri {

// A read-only line edit that shows its caret like an editable one: it takes
// the focus, its caret blinks and moves with the arrow keys and the mouse, its
// text can be selected and copied, but typing, pasting and deleting change
// nothing. QLineEdit hides the caret of a read-only field; this one draws it.
// Screen readers still meet a read-only text.
class ReadOnlyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ReadOnlyEdit(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void restartBlink();

    QTimer m_blink;
    bool m_caretOn = true;
};

} // namespace naksuri
