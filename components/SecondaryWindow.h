// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>
#include <functional>
#include <initializer_list>
#include <vector>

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

    void setVisible(bool visible) override;

    // The program's windows that take the activation when this window is
    // hidden while active: the first of them that is shown.
    void passActivationTo(std::initializer_list<QWidget*> windows) { m_heirs = windows; }

    // Brings the window back from its icon. Window managers activate a window
    // they restore, in the same step in which they map it again, so
    // `takeActivationBack` runs once the window is on screen again: an
    // activation it asks for reaches the window manager after the one the
    // restoring gave.
    void restore(std::function<void()> takeActivationBack);

protected:
    // Makes the window's controls if they are not made yet. Showing the window
    // does it first: start-up does not pay for windows most runs never open.
    // Tests make them earlier through tests/support/TestProbe.h.
    virtual void createControls() = 0;
    friend class TestProbe;

    // Hides the window. When it was the active one, the activation goes to a
    // window of the program (passActivationTo), not to whichever window the
    // window manager picks, maybe another program's, which would then get the
    // user's next keys.
    void hideWindow();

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
    // A window closed while minimised would come back minimised: Qt keeps the
    // state of a window the window manager had iconified when it went. Opening
    // it shows it restored, exactly as it was first shown.
    void forgetMinimised();

    QPushButton* m_defaultButton = nullptr;
    std::vector<QWidget*> m_heirs;
    std::function<void()> m_afterRestore;
};

} // namespace naksuri
