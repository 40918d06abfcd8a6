// SPDX-License-Identifier: MIT
// Linked into the program only in bench/run's build (NAKSURI_BENCH_HOOKS): logs
// when the one-second timer starts and when each tick has been handled, so the
// benchmark can measure every tick against start + n periods. The program's own
// sources know nothing of it.
//
// Lines "S <ns>" (the moment the periods count from) and "T <ns>" (a tick,
// after the window has rewritten its fields) on the boot clock go to the file
// NAKSURI_TICK_LOG names. One write(2) per line: nothing buffered is lost when
// the program is killed.
#include "components/Timer.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_logFile = -1;

void logTickEvent(char kind, std::chrono::nanoseconds at)
{
    char line[32];
    const int length =
        std::snprintf(line, sizeof line, "%c %lld\n", kind, static_cast<long long>(at.count()));
    if (length > 0) {
        [[maybe_unused]] const ssize_t written = ::write(g_logFile, line, size_t(length));
    }
}

// The windows exist once the event loop runs: hook every timer they own.
void hookTimers()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        for (naksuri::Timer* timer : window->findChildren<naksuri::Timer*>()) {
            QObject::connect(timer, &naksuri::Timer::started, timer,
                             [](std::chrono::nanoseconds at) { logTickEvent('S', at); });
            QObject::connect(timer, &naksuri::Timer::timeout, timer,
                             [] { logTickEvent('T', naksuri::Timer::bootClock()); });
        }
    }
}

void installTickLog()
{
    const QByteArray name = qgetenv("NAKSURI_TICK_LOG");
    if (name.isEmpty())
        return;
    g_logFile = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (g_logFile >= 0)
        QTimer::singleShot(0, &hookTimers);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installTickLog)
