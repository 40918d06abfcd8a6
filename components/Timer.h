// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <chrono>
#include <functional>

class QSocketNotifier;
class QTimer;

namespace naksuri {

// The one-second tick, true to the clock. Each period is due at a fixed
// distance from the moment the timer was enabled, so late wake-ups never add
// up. When more than one whole period has passed since the last tick (the
// event loop was stalled, or the machine slept: the clock counts suspend), the
// tick runs once for every period that passed.
//
// Enabling an enabled timer changes nothing, so its current period runs on;
// enabling a disabled one starts a fresh period.
class Timer : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::nanoseconds()>;

    // A monotonic clock that also counts time spent in suspend.
    static std::chrono::nanoseconds bootClock();

    explicit Timer(QObject* parent = nullptr, Clock clock = &Timer::bootClock);
    ~Timer() override;

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // The period: one tick a second.
    static constexpr std::chrono::milliseconds Interval{1000};

signals:
    // Enabled: the periods count from `at` on the timer's clock.
    void started(std::chrono::nanoseconds at);
    void timeout();

private:
    // Tests run the due ticks through it after moving their clock
    // (tests/support/TestProbe.h).
    friend class TestProbe;

    // Emits timeout() for every period that has fallen due by the clock, when
    // the wake-up comes.
    void runDueTicks();
    void scheduleWakeUp();
    void cancelWakeUp();

    // Wakes the event loop when the next period is due: a timer file
    // descriptor on the boot clock, to the nanosecond, where the kernel has
    // one; otherwise a precise QTimer, to the millisecond.
    int m_wakeUpFd = -1;
    QSocketNotifier* m_wakeUpNotifier = nullptr;
    QTimer* m_fallbackWakeUp = nullptr;
    Clock m_clock;
    std::chrono::nanoseconds m_due{0};
    bool m_enabled = false;
    unsigned m_run = 0; // counts enablings, so a restart ends a catch-up
};

} // namespace naksuri
