// SPDX-License-Identifier: MIT
#include "Timer.h"

#include <ctime>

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
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled) {
        ++m_run;
        const nanoseconds now = m_clock();
        m_due = now + m_interval;
        emit started(now);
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
