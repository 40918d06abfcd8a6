// SPDX-License-Identifier: MIT
#include "SecondaryWindow.h"

#include "desktop/TaskbarEntry.h"
#include "desktop/WindowRelease.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QWindow>
#include <utility>

namespace naksuri {

SecondaryWindow::SecondaryWindow(Qt::WindowFlags flags) : QWidget(nullptr, flags) {}

void SecondaryWindow::hideWindow()
{
    if (isActiveWindow()) {
        for (QWidget* heir : m_heirs) {
            if (heir->isVisible() && !heir->isMinimized()) {
                // Asked for before the window goes, so that the window manager
                // has no moment in which to hand the activation elsewhere.
                heir->activateWindow();
                break;
            }
        }
    }
    hide();
}

void SecondaryWindow::restore(std::function<void()> takeActivationBack)
{
    m_afterRestore = std::move(takeActivationBack);
    windowHandle()->installEventFilter(this);
    showNormal();
}

void SecondaryWindow::setDefaultButton(QPushButton* button)
{
    m_defaultButton = button;
    button->setDefault(true);
    takesEnter(button);
}

void SecondaryWindow::takesEnter(QWidget* control)
{
    control->installEventFilter(this);
}

bool SecondaryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && m_afterRestore &&
        windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        std::exchange(m_afterRestore, nullptr)();
    }
    // A default QPushButton would take Enter with any modifier held; here a
    // modified Enter does nothing.
    if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
            if ((key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (auto* button = qobject_cast<QPushButton*>(watched))
                    button->click();
                else if (m_defaultButton)
                    m_defaultButton->click();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SecondaryWindow::keyPressEvent(QKeyEvent* event)
{
    // No cancel button: Esc is taken and does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SecondaryWindow::closeEvent(QCloseEvent* event)
{
    // A close the window system asks for only hides the window, like its OK
    // button; only the main window ends the program. A close from within the
    // program, as when the application quits, goes ahead: refusing it would
    // stop the program from ending.
    if (event->spontaneous()) {
        event->ignore();
        hideWindow();
        return;
    }
    QWidget::closeEvent(event);
}

void SecondaryWindow::setVisible(bool visible)
{
    if (visible) {
        createControls();
        if (isHidden() && windowState().testFlag(Qt::WindowMinimized))
            forgetMinimised();
    }
    const bool wasHidden = isHidden();
    if (visible && wasHidden)
        awaitWindowManagerRelease(*this);
    else if (!visible && !wasHidden)
        awaitWindowManagerTakeover(*this);
    QWidget::setVisible(visible);
    // Should the window system have put a new native window in place of the
    // one showEvent marked, as Qt's X11 backend does when it finds a flag
    // changed, the new one is marked too.
    if (visible && wasHidden && windowHandle() && windowHandle()->winId() != internalWinId())
        leaveOutOfTaskbar(*this);
}

void SecondaryWindow::forgetMinimised()
{
    // Qt's X11 backend maps a window at once when it leaves the minimised
    // state, hidden or not: the window manager would take it over before the
    // show writes its marks for task lists and its stay-on-top state, and
    // drop what came late at its next rewrite of the window's state. So the
    // native window goes first, and the show makes a new one, as the first
    // show did.
    if (testAttribute(Qt::WA_WState_Created))
        destroy();
    setWindowState(windowState() & ~Qt::WindowMinimized);
}

void SecondaryWindow::showEvent(QShowEvent* event)
{
    // Sent just before the native window is mapped, when its state is still ours to set.
    if (!event->spontaneous())
        leaveOutOfTaskbar(*this);
    QWidget::showEvent(event);
}

} // namespace naksuri
