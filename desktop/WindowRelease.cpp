// SPDX-License-Identifier: MIT
#include "WindowRelease.h"

#include "desktop/x11/X11Window.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>

namespace naksuri {

namespace {

void awaitManaged(const QWidget& window, bool managed)
{
    if (!x11::available() || !window.testAttribute(Qt::WA_WState_Created) ||
        !x11::windowManagerRuns())
        return;
    const x11::WindowId native = x11::windowOf(window);
    // The window manager answers from its own event loop, normally within a
    // few milliseconds; each look is one round trip to the server.
    const QDeadlineTimer limit(500);
    while (x11::isManaged(native) != managed && !limit.hasExpired())
        QThread::msleep(2);
}

} // namespace

void awaitWindowManagerRelease(const QWidget& window)
{
    awaitManaged(window, false);
}

void awaitWindowManagerTakeover(const QWidget& window)
{
    awaitManaged(window, true);
}

} // namespace naksuri
