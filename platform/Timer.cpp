// SPDX-License-Identifier: MIT
#include "Timer.h"

#include <ctime>

#ifdef NAKSURI_BENCH_HOOKS // bench hook: tick-time log, compiled only with NAKSURI_BENCH_HOOKS
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Appends "S <ns>" (the moment the periods count from) or "T <ns>" (a tick as
// it is emitted) on the boot clock to the file NAKSURI_TICK_LOG names, so
// bench/run can measure every tick against start + n periods. One write(2)
// per line: no buffering that could lose the last ticks when the program is killed.
void logTickEvent(char kind, std::chrono::nanoseconds at)
{
    static const int fd = [] {
        const char* name = std::getenv("NAKSURI_TICK_LOG");
        return name && *name ? ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }();
    if (fd < 0)
        return;
    char line[32];
    const int length =
        std::snprintf(line, sizeof line, "%c %lld\n", kind, static_cast<long long>(at.count()));
    if (length > 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, line, size_t(length));
    }
}

} // namespace
#endif // NAKSURI_BENCH_HOOKS

namespace naksuri {

using namespace std::chrono;

nanoseconds Timer::bootClock()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return seconds(now.tv_sec) + nanoseconds(now.tv_nsec);
}

Timer::Timer(QObject* parent, Clock clock) : QObject(parent), m_clock(std::move(clock))
{
    // A coarse timer may fire up to 5 % early; a precise single shot, re-armed
    // for each due time, keeps every tick within a millisecond of its time.
    m_wakeUp.setTimerType(Qt::PreciseTimer);
    m_wakeUp.setSingleShot(true);
    connect(&m_wakeUp, &QTimer::timeout, this, &Timer::runDueTicks);
#ifdef NAKSURI_BENCH_HOOKS // bench hook: connected first, so it runs before any tick handler
    connect(this, &Timer::timeout, this, [] { logTickEvent('T', bootClock()); });
#endif
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled) {
        ++m_run;
        m_due = m_clock() + m_interval;
#ifdef NAKSURI_BENCH_HOOKS // bench hook: the start the periods are counted from
        logTickEvent('S', m_due - m_interval);
#endif
        scheduleWakeUp();
    } else {
        m_wakeUp.stop();
    }
}

void Timer::setInterval(milliseconds interval)
{
    if (interval <= milliseconds::zero() || interval == m_interval)
        return;
    m_interval = interval;
    if (m_enabled) {
        m_due = m_clock() + m_interval;
        scheduleWakeUp();
    }
}

void Timer::runDueTicks()
{
    if (!m_enabled)
        return;
    const nanoseconds now = m_clock();
    if (now < m_due) {
        // Woken a little early: nothing is due yet.
        scheduleWakeUp();
        return;
    }
    const auto periods = 1 + (now - m_due) / m_interval;
    m_due += periods * m_interval;
    // Armed before the ticks run: a tick may open a modal box whose own loop
    // must keep the next ticks coming.
    scheduleWakeUp();
    // A tick that stops the timer (or stops and restarts it) ends the catch-up.
    const auto run = m_run;
    for (auto i = periods; i > 0 && m_enabled && run == m_run; --i)
        emit timeout();
}

void Timer::scheduleWakeUp()
{
    const nanoseconds left = m_due - m_clock();
    const auto wait = left <= nanoseconds::zero() ? milliseconds::zero() : ceil<milliseconds>(left);
    m_wakeUp.start(wait);
}

} // namespace naksuri
