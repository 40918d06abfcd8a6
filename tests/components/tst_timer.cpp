// SPDX-License-Identifier: MIT
#include "components/Timer.h"
#include "tests/support/TestProbe.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono;
using naksuri::TestProbe;
using naksuri::Timer;

// Drives the timer from a clock the test moves by hand, so no test waits for
// real seconds.
class tst_Timer : public QObject
{
    Q_OBJECT

    nanoseconds m_now{seconds(1000)};
    Timer::Clock clock()
    {
        return [this] { return m_now; };
    }

private slots:
    void ticksOncePerElapsedPeriod_data()
    {
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<int>("ticks");
        QTest::newRow("early wake-up runs nothing") << 999 << 0;
        QTest::newRow("exactly one period") << 1000 << 1;
        QTest::newRow("late within the next period") << 1999 << 1;
        QTest::newRow("stall of 8 minutes catches up") << 8 * 60 * 1000 << 480;
        QTest::newRow("stall of 8 minutes and a bit") << 8 * 60 * 1000 + 700 << 480;
    }
    void ticksOncePerElapsedPeriod()
    {
        QFETCH(int, elapsedMs);
        QFETCH(int, ticks);
        Timer timer(nullptr, clock());
        QSignalSpy spy(&timer, &Timer::timeout);
        timer.setEnabled(true);
        m_now += milliseconds(elapsedMs);
        TestProbe::runDueTicks(timer);
        QCOMPARE(spy.count(), ticks);
    }

    void dueTimesDoNotDrift()
    {
        // Each tick handled 300 ms late: the next one is still due on the
        // whole second, not 1000 ms after the late one.
        Timer timer(nullptr, clock());
        QSignalSpy spy(&timer, &Timer::timeout);
        timer.setEnabled(true);
        m_now += milliseconds(1300);
        TestProbe::runDueTicks(timer);
        m_now += milliseconds(700);
        TestProbe::runDueTicks(timer);
        QCOMPARE(spy.count(), 2);
    }

    void enablingAgainKeepsThePeriod()
    {
        Timer timer(nullptr, clock());
        QSignalSpy spy(&timer, &Timer::timeout);
        timer.setEnabled(true);
        m_now += milliseconds(600);
        timer.setEnabled(true);
        m_now += milliseconds(400);
        TestProbe::runDueTicks(timer);
        QCOMPARE(spy.count(), 1);
    }

    void restartingStartsAFreshPeriod()
    {
        Timer timer(nullptr, clock());
        QSignalSpy spy(&timer, &Timer::timeout);
        timer.setEnabled(true);
        m_now += milliseconds(600);
        timer.setEnabled(false);
        timer.setEnabled(true);
        m_now += milliseconds(400);
        TestProbe::runDueTicks(timer);
        QCOMPARE(spy.count(), 0);
        m_now += milliseconds(600);
        TestProbe::runDueTicks(timer);
        QCOMPARE(spy.count(), 1);
    }

    void stoppingDuringCatchUpEndsIt()
    {
        Timer timer(nullptr, clock());
        int ticks = 0;
        connect(&timer, &Timer::timeout, &timer, [&] {
            if (++ticks == 3)
                timer.setEnabled(false);
        });
        timer.setEnabled(true);
        m_now += seconds(10);
        TestProbe::runDueTicks(timer);
        QCOMPARE(ticks, 3);
        QVERIFY(!timer.isEnabled());
    }

    void realEventLoopDeliversTicks()
    {
        // The real clock, put forward by hand to near the end of each period:
        // a look that finds nothing due yet re-arms the wake-up for the little
        // that is left, and the event loop then wakes the timer by itself.
        nanoseconds ahead{0};
        Timer timer(nullptr, [&ahead] { return Timer::bootClock() + ahead; });
        QSignalSpy spy(&timer, &Timer::timeout);
        timer.setEnabled(true);
        for (int tick = 1; tick <= 3; ++tick) {
            ahead += Timer::Interval - milliseconds(50);
            TestProbe::runDueTicks(timer);
            QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= tick, 5000);
        }
        timer.setEnabled(false);
        const auto seen = spy.count();
        QTest::qWait(100);
        QCOMPARE(spy.count(), seen);
    }
};

QTEST_GUILESS_MAIN(tst_Timer)
#include "tst_timer.moc"
