// SPDX-License-Identifier: MIT
#include "NaksuriProgram.h"

#include "NaksuriWindows.h"
#include "components/CaretBlink.h"
#include "components/Hint.h"
#include "components/Timer.h"
#include "core/ApplicationId.h"
#include "desktop/WindowAccessibility.h"
#include "resources/Pictures.h"

#include <QApplication>

namespace naksuri {

NaksuriProgram::NaksuriProgram(QApplication& app)
{
    installHintTimings(app);
    installCaretBlinkTimeout(app);
    installWindowAccessibility();
    QApplication::setApplicationName(QStringLiteral("Naksuri"));
    QApplication::setWindowIcon(eggIcon());
    // Lets desktops match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(applicationId));

    // Created in this order; only the main window is shown. Closing it ends the
    // program, the other two only hide when closed.
    m_windows = std::make_unique<NaksuriWindows>(&Timer::bootClock);
    m_windows->PaaLomake.show();
    m_windows->PaaLomake.activateWindow();
}

NaksuriProgram::~NaksuriProgram() = default;

} // namespace naksuri
