// SPDX-License-Identifier: MIT
#include "StayOnTop.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace naksuri {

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
    if (!window.isVisible() && handle->handle()) {
        // Not on screen: Qt's X11 backend would re-create a changed native window behind the
        // widget's back at the next show, leaving QWidget::winId() stale. Dropping it now lets the
        // widget create the next one itself, with the new state.
        handle->destroy();
    }
    // On the native window only: on X11 this toggles _NET_WM_STATE_ABOVE of a mapped window in
    // place. QWidget::setWindowFlags would destroy and re-create a shown window, losing its id
    // and the focus.
    handle->setFlag(Qt::WindowStaysOnTopHint, on);
    // Keep the widget's copy in step without telling the window system a second time.
    window.overrideWindowFlags(flags);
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
