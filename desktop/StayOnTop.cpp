// SPDX-License-Identifier: MIT
#include "StayOnTop.h"

#include "desktop/x11/X11Window.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace naksuri {

namespace {

// Asks the window manager to switch a managed window's stay-on-top state, the
// same request Qt makes for a mapped window. Qt's own way, changing the flag
// of the native window, also marks that window to be re-created at its next
// show: after an error box or the file dialog had lowered the help window,
// closing and opening it again brought up a new X window that had lost its
// place and its marks for task lists. So the native window keeps the flags it
// was made with while the program switches a shown window for a while and back.
// False when the window is not managed yet, or off X11.
bool askWindowManager(QWidget& window, bool on)
{
    const x11::WindowId id = x11::windowOf(window);
    if (!x11::available() || !window.windowHandle()->handle() || !x11::isManaged(id))
        return false;
    x11::requestWindowStates(id, on, {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STAYS_ON_TOP"});
    return true;
}

// Gives a hidden window's native window the widget's stay-on-top state, so
// that Qt maps it with that state at the next show.
void followWhileHidden(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    const bool on = isStayOnTop(window);
    if (!handle || handle->flags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    if (handle->handle()) {
        // Qt's X11 backend re-creates a native window whose stay-on-top flag was changed at its
        // next show, behind the widget's back (a new X window without the program's marks, which
        // the program's own requests no longer reach). A hidden window's native window is
        // dropped instead, and the next show makes a new one the ordinary way, with this state.
        handle->destroy();
    }
    handle->setFlag(Qt::WindowStaysOnTopHint, on);
}

// Watches a shown window whose state the window manager was asked to switch:
// hidden before it is switched back, its native window follows.
class NativeFlagFollower : public QObject
{
public:
    static constexpr char name[] = "naksuri-native-flag-follower";

    explicit NativeFlagFollower(QWidget& window) : QObject(&window), m_window(window)
    {
        setObjectName(QLatin1String(name));
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::Hide && !m_window.isVisible()) {
            followWhileHidden(m_window);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
};

} // namespace

void setStayOnTop(QWidget& widget, bool on)
{
    QWidget& window = *widget.window();
    if (isStayOnTop(window) == on)
        return;
    const Qt::WindowFlags flags = window.windowFlags().setFlag(Qt::WindowStaysOnTopHint, on);
    QWindow* handle = window.windowHandle();
    if (!handle) {
        // No native window yet: it is created with the new state.
        window.setWindowFlags(flags);
        return;
    }
    // The widget's copy of the flags is what the program reads; the window
    // system hears of the change below, once.
    window.overrideWindowFlags(flags);
    if (!window.isVisible()) {
        followWhileHidden(window);
        return;
    }
    if (!askWindowManager(window, on)) {
        // Not managed yet: Qt puts the state where the window manager reads
        // it when it takes the window over.
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
    } else if (handle->flags().testFlag(Qt::WindowStaysOnTopHint) != on &&
               !window.findChild<QObject*>(QLatin1String(NativeFlagFollower::name),
                                           Qt::FindDirectChildrenOnly)) {
        // Should the window be hidden before it is switched back, the next
        // show must not bring back the state of its native window.
        new NativeFlagFollower(window);
    }
}

bool isStayOnTop(const QWidget& widget)
{
    return widget.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

struct StayOnTopLowered::Private
{
    QList<QPointer<QWidget>> lowered;
};

StayOnTopLowered::StayOnTopLowered() : d(nullptr)
{
    auto p = std::make_unique<Private>();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || !window->isVisible() ||
            !isStayOnTop(*window))
            continue;
        p->lowered.append(window);
        setStayOnTop(*window, false);
    }
    d = p.release();
}

StayOnTopLowered::~StayOnTopLowered()
{
    for (const QPointer<QWidget>& window : std::as_const(d->lowered)) {
        if (window)
            setStayOnTop(*window, true);
    }
    delete d;
}

} // namespace naksuri
