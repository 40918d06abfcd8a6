// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QPushButton;

namespace naksuri {

// A modeless window that the main window opens, such as the help and about
// windows. Closing it with the close box or Alt+F4 only hides it; Esc does
// nothing, as it has no cancel button; Enter with no Shift, Ctrl or Alt presses
// the focused button, or the default button from any other control.
class SecondaryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SecondaryWindow(Qt::WindowFlags flags);

protected:
    // The button that Enter presses while a control that is not a button has
    // the focus. Controls take part once handed to takesEnter().
    void setDefaultButton(QPushButton* button);
    void takesEnter(QWidget* control);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Keeps the window out of task lists and pagers: the program has one entry.
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* m_defaultButton = nullptr;
};

} // namespace naksuri
