// SPDX-License-Identifier: MIT
#include "Timer.h"

namespace naksuri {

Timer::Timer(QObject* parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_timer.isActive())
        return;
    if (enabled)
        m_timer.start();
    else
        m_timer.stop();
}

void Timer::setInterval(int milliseconds)
{
    // Like enabling, setting the same interval again must not restart the period.
    if (milliseconds != m_timer.interval())
        m_timer.setInterval(milliseconds);
}

} // namespace naksuri
