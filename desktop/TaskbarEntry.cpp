// SPDX-License-Identifier: MIT
#include "TaskbarEntry.h"

#include "desktop/x11/X11Window.h"

#include <QWidget>

namespace naksuri {

// Puts both skip states on the window's X11 id in one call.
void leaveOutOfTaskbar(QWidget& window)
{
    // A call made before creation is not remembered, so the caller must repeat it.
    if (!x11::available() || !window.testAttribute(Qt::WA_WState_Created))
        return;
    x11::addWindowStates(x11::windowOf(window),
                         {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
}

} // namespace naksuri
