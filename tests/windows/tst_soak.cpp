// SPDX-License-Identifier: MIT
// Long use of the real windows, compressed: thousands of countdowns with input errors, help and
// about windows opened and closed, sound files chosen good and bad. After a warm-up nothing may
// pile up: memory, file descriptors, top-level windows, running timers, open sound devices.
// The countdown runs on the test's own clock, so a tick costs no real second.
#include "components/MaskEdit.h"
#include "components/MediaPlayer.h"
#include "components/SoundDevice.h"
#include "components/Timer.h"
#include "tests/support/FailureEvidence.h"
#include "tests/support/FileDialogDriver.h"
#include "tests/support/ModalBox.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/TestProbe.h"
#include "tests/support/TestWav.h"
#include "tests/support/WindowsLeft.h"
#include "windows/TAboutBox.h"
#include "windows/TPaaLomake.h"
#include "windows/Tohjet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <malloc.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace naksuri;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer holds freed memory in quarantine on purpose; its leak check covers this run.
constexpr bool rssIsMeaningful = false;
#else
constexpr bool rssIsMeaningful = true;
#endif
constexpr qint64 maxRssGrowth = 1 << 20;

// What a long run could leave behind.
struct Footprint
{
    qint64 rssBytes = 0;
    int fileDescriptors = 0;
    int topLevelWidgets = 0;
    int activeTimers = 0;

    static Footprint now()
    {
        // Deleted-later objects go, and freed heap goes back to the system: what stays is live.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ::malloc_trim(0);

        Footprint f;
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (statm.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = statm.readAll().split(' ');
            f.rssBytes = fields.value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
        }
        f.fileDescriptors =
            int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System).size());
        const QWidgetList windows = QApplication::topLevelWidgets();
        f.topLevelWidgets = int(windows.size());
        QObjectList owners(windows.cbegin(), windows.cend());
        owners << QCoreApplication::instance();
        for (const QObject* owner : owners) {
            for (const QTimer* timer : owner->findChildren<QTimer*>())
                f.activeTimers += timer->isActive() ? 1 : 0;
        }
        return f;
    }
};

void verifyNothingPiledUp(const Footprint& before, const Footprint& after)
{
    qInfo("RSS %+lld KiB (%lld KiB), fds %d -> %d, top-level widgets %d -> %d, timers %d -> %d",
          (after.rssBytes - before.rssBytes) / 1024, after.rssBytes / 1024, before.fileDescriptors,
          after.fileDescriptors, before.topLevelWidgets, after.topLevelWidgets, before.activeTimers,
          after.activeTimers);
    QCOMPARE(after.fileDescriptors, before.fileDescriptors);
    QCOMPARE(after.topLevelWidgets, before.topLevelWidgets);
    QCOMPARE(after.activeTimers, before.activeTimers);
    if (rssIsMeaningful)
        QVERIFY2(after.rssBytes - before.rssBytes < maxRssGrowth,
                 qPrintable(QStringLiteral("RSS grew by %1 KiB")
                                .arg((after.rssBytes - before.rssBytes) / 1024)));
}

// The event loop runs between a user's actions, as in the program.
void betweenActions()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_Soak : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<ProgramWindows> m_windows;

    TPaaLomake& main() { return m_windows->main; }
    Tohjet& help() { return m_windows->help; }
    TAboutBox& about() { return m_windows->about; }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // No countdown, sound or extra window is left running.
    void verifyAtRest()
    {
        QVERIFY(!main().Timer1->isEnabled());
        QVERIFY(main().alkaa->isVisible());
        QVERIFY(!main().seis->isVisible());
        QVERIFY(!TestProbe::sound(*main().MediaPlayer1).playing);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.cbegin(), windows.cend(),
                               [](QWidget* w) { return w->isVisible(); }),
                 1);
    }

    // One countdown: set, started, ticked and stopped (or left to expire), through the window's
    // own buttons and keys. Every errorEvery-th cycle instead makes one of the input errors.
    void countdownCycle(int i, int errorEvery)
    {
        if (i % errorEvery == 0) {
            switch ((i / errorEvery) % 4) {
            case 0: // minutes over 59
                main().MaskEdit1->setFieldText("60");
                main().alkaa->click();
                break;
            case 1: // seconds over 59
                m_windows->start("01", "75");
                break;
            case 2: // nothing to count
                m_windows->start("00", "00");
                break;
            default: // a letter typed into a field
                main().MaskEdit1->setFocus();
                QTest::keyClick(main().MaskEdit1, Qt::Key_X);
                break;
            }
            return;
        }
        m_windows->start(i % 7 == 0 ? "00" : "01", "02");
        m_windows->tick();
        if (i % 7 == 0) {
            m_windows->tick(); // 00:02 runs out
            QCOMPARE(m_windows->seconds(), QStringLiteral("00"));
        } else if (i % 2 == 0) {
            main().seis->click();
        } else {
            QTest::keyClick(main().MaskEdit2, Qt::Key_Escape); // Esc in the seconds field stops
        }
        QVERIFY(!main().Timer1->isEnabled());
    }

private slots:
    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Naksuri"));
        QVERIFY(m_dir.isValid());
        // Qt's dialog keeps its view state in the user's settings; not in a test run.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
        QVERIFY(writeFile(path(QStringLiteral("tone.wav")), TestWav::tone(16000, 0.2)));
        QVERIFY(writeFile(path(QStringLiteral("text.wav")), "Tämä ei ole ääntä.\n"));
        QVERIFY(writeFile(path(QStringLiteral("empty.wav")), {}));
        QVERIFY(
            writeFile(path(QStringLiteral("truncated.wav")), TestWav::tone(16000, 0.2).left(30)));
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.wav"))).constData(), 0600),
                 0);
    }

    void init()
    {
        m_windows = std::make_unique<ProgramWindows>();
        m_windows->showMain();
    }

    void cleanup()
    {
        keepFailureEvidence();
        m_windows.reset();
        verifyNoWindowLeft();
    }

    void countdownsWithInputErrors()
    {
        constexpr int cycles = 10'000;
        constexpr int warmUp = 1'000;
        // An error box takes a few milliseconds of real time; 200 of them are plenty.
        constexpr int errorEvery = 50;
        ModalBox boxes;
        Footprint before;
        for (int i = 0; i < cycles; ++i) {
            if (i == warmUp)
                before = Footprint::now();
            countdownCycle(i, errorEvery);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("cycle %1").arg(i)));
            betweenActions();
        }
        QCOMPARE(boxes.count(), cycles / errorEvery);
        QVERIFY(!boxes.stuck());
        verifyAtRest();
        verifyNothingPiledUp(before, Footprint::now());
    }

    void helpAndAboutOpenedAndClosed()
    {
        constexpr int cycles = 1'000;
        constexpr int warmUp = 100;
        Footprint before;
        for (int i = 0; i < cycles; ++i) {
            if (i == warmUp)
                before = Footprint::now();
            main().Help->click();
            QVERIFY(help().isVisible());
            help().Button1->click();
            QVERIFY(about().isVisible());
            betweenActions();
            about().OKButton->click();
            QVERIFY(!about().isVisible());
            help().BitBtn1->click();
            QVERIFY(!help().isVisible());
            betweenActions();
        }
        verifyAtRest();
        verifyNothingPiledUp(before, Footprint::now());
    }

    void soundFilesChosenGoodAndBad()
    {
        constexpr int choices = 200;
        constexpr int warmUp = 20;
        const QStringList bad{path(QStringLiteral("missing.wav")), path(QStringLiteral("text.wav")),
                              path(QStringLiteral("empty.wav")), path(QStringLiteral("fifo.wav")),
                              path(QStringLiteral("truncated.wav"))};
        int errors = 0;
        const auto choose = [&](int i) {
            const bool good = i % 2 == 0;
            {
                ModalBox boxes;
                FileDialogDriver dialogs(
                    {{good ? path(QStringLiteral("tone.wav")) : bad[(i / 2) % bad.size()]}});
                main().WavFile->click();
                QCOMPARE(dialogs.count(), 1);
                QCOMPARE(boxes.count(), good ? 0 : 1);
                errors += boxes.count();
            }
            // The first choice was a good one; a refused file leaves the choice standing.
            QVERIFY(TestProbe::countdown(main()).AaniValittu);
            QCOMPARE(TestProbe::sound(*main().MediaPlayer1).open, good);
            if (good && i % 20 == 0) {
                // Now and then the sound really plays; the next choice's open ends it.
                m_windows->start("00", "01");
                m_windows->tick();
                QVERIFY(TestProbe::sound(*main().MediaPlayer1).playing);
            }
            betweenActions();
        };
        for (int i = 0; i < warmUp; ++i)
            choose(i);

        // Qt 6.4's own file dialog keeps about 20 KiB for every time it was shown, also when
        // nothing is chosen and none of our code runs (a bare QFileDialog does the same). So
        // the same number of dialogs, cancelled, is the yardstick: choosing files, good or bad,
        // must add nothing on top of it.
        const Footprint beforeCancels = Footprint::now();
        for (int i = warmUp; i < choices; ++i) {
            FileDialogDriver dialogs({QStringList{}});
            main().WavFile->click();
            QCOMPARE(dialogs.count(), 1);
            QVERIFY(!dialogs.at(0).accepted);
            betweenActions();
        }
        const Footprint afterCancels = Footprint::now();
        const qint64 dialogsOwnGrowth = afterCancels.rssBytes - beforeCancels.rssBytes;
        qInfo("%d cancelled dialogs: RSS %+lld KiB", choices - warmUp, dialogsOwnGrowth / 1024);

        for (int i = warmUp; i < choices; ++i) {
            choose(i);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("choice %1").arg(i)));
        }
        QCOMPARE(errors, choices / 2);
        // The last choice was a bad one: no device is open, nothing plays.
        QVERIFY(!TestProbe::sound(*main().MediaPlayer1).open);
        verifyAtRest();
        Footprint after = Footprint::now();
        after.rssBytes -= dialogsOwnGrowth;
        verifyNothingPiledUp(afterCancels, after);
    }
};

QTEST_MAIN(tst_Soak)
#include "tst_soak.moc"
