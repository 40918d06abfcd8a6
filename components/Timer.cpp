// SPDX-License-Identifier: MIT
#include "Timer.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace naksuri {

using namespace std::chrono;

nanoseconds Timer::bootClock()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return seconds(now.tv_sec) + nanoseconds(now.tv_nsec);
}

Timer::Timer(QObject* parent, Clock clock)
    : QObject(parent), m_wakeUpFd(::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC)),
      m_clock(std::move(clock))
{
    if (m_wakeUpFd >= 0) {
        m_wakeUpNotifier = new QSocketNotifier(m_wakeUpFd, QSocketNotifier::Read, this);
        connect(m_wakeUpNotifier, &QSocketNotifier::activated, this, [this] {
            std::uint64_t expirations = 0;
            [[maybe_unused]] const ssize_t done =
                ::read(m_wakeUpFd, &expirations, sizeof expirations);
            runDueTicks();
        });
    } else {
        // A coarse timer may fire up to 5 % early; a precise single shot, re-armed
        // for each due time, keeps every tick within a few milliseconds of its time.
        m_fallbackWakeUp = new QTimer(this);
        m_fallbackWakeUp->setTimerType(Qt::PreciseTimer);
        m_fallbackWakeUp->setSingleShot(true);
        connect(m_fallbackWakeUp, &QTimer::timeout, this, &Timer::runDueTicks);
    }
}

Timer::~Timer()
{
    if (m_wakeUpFd >= 0) {
        delete m_wakeUpNotifier; // before the descriptor it watches is closed
        ::close(m_wakeUpFd);
    }
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled) {
        ++m_run;
        const nanoseconds now = m_clock();
        m_due = now + Interval;
        emit started(now);
        scheduleWakeUp();
    } else {
        cancelWakeUp();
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
    const auto periods = 1 + (now - m_due) / Interval;
    m_due += periods * Interval;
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
    if (m_fallbackWakeUp) {
        const auto wait =
            left <= nanoseconds::zero() ? milliseconds::zero() : ceil<milliseconds>(left);
        m_fallbackWakeUp->start(wait);
        return;
    }
    // A zero time would disarm the timer: what is due now wakes at once instead.
    const nanoseconds wait = std::max(left, nanoseconds(1));
    itimerspec when{};
    when.it_value.tv_sec = time_t(duration_cast<seconds>(wait).count());
    when.it_value.tv_nsec = long((wait % seconds(1)).count());
    ::timerfd_settime(m_wakeUpFd, 0, &when, nullptr);
}

void Timer::cancelWakeUp()
{
    if (m_fallbackWakeUp) {
        m_fallbackWakeUp->stop();
        return;
    }
    const itimerspec disarmed{};
    ::timerfd_settime(m_wakeUpFd, 0, &disarmed, nullptr);
}

} // namespace naksuri
