// SPDX-License-Identifier: MIT
// The window tests' helpers, where a fault of theirs would let a broken behaviour pass or leave
// a failure unexplained: a tool that never answers, a sound that starts late, a dialog that goes
// while it is being answered, a failing test's evidence.
#include "tests/support/FailureEvidence.h"
#include "tests/support/FileDialogDriver.h"
#include "tests/support/SinkRecorder.h"
#include "tests/support/TestWav.h"
#include "tests/support/WindowsLeft.h"
#include "tests/support/XWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Set in the child process that runs a test function meant to fail.
constexpr char failingChild[] = "NAKSURI_TEST_FAILING_CHILD";

struct ChildRun
{
    bool passed = false;
    QString output;
};

// Runs one test function of this program in a child process, with its evidence going to
// `evidence`.
ChildRun runChild(const QString& function, const QString& evidence)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(failingChild), QStringLiteral("1"));
    env.insert(QStringLiteral("NAKSURI_EVIDENCE_DIR"), evidence);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {function});
    if (!child.waitForFinished(120'000)) {
        child.kill();
        child.waitForFinished();
        return {false, QStringLiteral("the child did not finish")};
    }
    return {child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
            QString::fromLocal8Bit(child.readAll())};
}

bool inFailingChild()
{
    return qEnvironmentVariableIsSet(failingChild);
}

} // namespace

class tst_TestHelpers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_window; // up until the evidence is taken

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup()
    {
        keepFailureEvidence();
        m_window.reset();
        verifyNoWindowLeft();
    }

    // Run only in the child: a tool that hangs, whose empty answer would read as "not above".
    void childHungTool()
    {
        if (!inFailingChild())
            QSKIP("run by hungToolFailsTheTestAndLeavesEvidence");
        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle(QStringLiteral("evidence"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(XWindow::runTool(QStringLiteral("sleep"), {QStringLiteral("60")}, 300).isEmpty());
        QVERIFY(!XWindow::netWmState(*m_window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    }

    void hungToolFailsTheTestAndLeavesEvidence()
    {
        if (inFailingChild())
            QSKIP("the parent's own check");
        const QString evidence = m_dir.filePath(QStringLiteral("evidence"));
        const ChildRun run = runChild(QStringLiteral("childHungTool"), evidence);
        QVERIFY2(!run.passed, qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral("sleep 60 did not finish within 300 ms")),
                 qPrintable(run.output));
        // What the window system showed at the failure: the screen and the window list.
        const QStringList folders =
            QDir(evidence).entryList({QStringLiteral("*-childHungTool")}, QDir::Dirs);
        QCOMPARE(folders.size(), 1);
        const QDir kept(QDir(evidence).filePath(folders.first()));
        QVERIFY2(kept.exists(QStringLiteral("screen.png")), qPrintable(run.output));
        QFile list(kept.filePath(QStringLiteral("windows.txt")));
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QString windows = QString::fromUtf8(list.readAll());
        QVERIFY2(windows.contains(QStringLiteral("\"evidence\" viewable")) &&
                     windows.contains(QStringLiteral("active window:")) &&
                     windows.contains(QStringLiteral("focus:")),
                 qPrintable(windows));
        QVERIFY2(run.output.contains(QStringLiteral("the program's windows:")),
                 qPrintable(run.output));
    }

    // Silence means every sample of the time asked about: a sound that is still playing in its
    // first part, and then stops, is heard.
    void quietForHearsASoundThatStopsInTime()
    {
        if (inFailingChild())
            QSKIP("not in the child");
        SinkRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        const QString tone = m_dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(writeFile(tone, TestWav::tone(16000, 1.5)));
        QVERIFY(recorder.quietFor(300)); // nothing plays yet

        QProcess player;
        player.start(QStringLiteral("paplay"),
                     {QStringLiteral("-d"), QStringLiteral("null"), tone});
        QVERIFY(QTest::qWaitFor(
            [&] { return recorder.recentPeak(100) > SinkRecorder::audiblePeak; }, 10'000));
        // Most of the tone is still to come, and a second after it ends the sink is quiet again.
        QVERIFY(!recorder.quietFor(1000));
        QVERIFY(player.waitForFinished(10'000));
        QVERIFY(recorder.stopsThenQuietFor(300));
    }

    // A dialog that goes while the driver waits for it to take the keyboard: the next one is
    // answered all the same, instead of every later dialog waiting for ever.
    void fileDialogDriverAnswersAfterADialogWent()
    {
        if (inFailingChild())
            QSKIP("not in the child");
        FileDialogDriver dialogs({QStringList{}, QStringList{}});
        {
            auto* gone = new QFileDialog;
            gone->setOption(QFileDialog::DontUseNativeDialog);
            gone->setWindowModality(Qt::ApplicationModal);
            // Never active, so the driver goes on waiting for it until it is deleted.
            gone->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
            gone->setAttribute(Qt::WA_ShowWithoutActivating);
            // Deleted as soon as the driver has taken it up; the driver's wait runs this timer.
            QPointer<QFileDialog> watched(gone);
            QTimer deleter;
            deleter.setInterval(10);
            connect(&deleter, &QTimer::timeout, this, [&] {
                if (dialogs.busy() && watched)
                    delete watched;
            });
            deleter.start();
            gone->show();
            QTRY_VERIFY(!watched);
        }
        QFileDialog next;
        next.setOption(QFileDialog::DontUseNativeDialog);
        // Should the driver never answer, the test ends the dialog itself, and fails.
        bool answered = true;
        QTimer::singleShot(20'000, &next, [&] {
            answered = false;
            next.reject();
        });
        next.exec();
        QVERIFY2(answered, "the next dialog was not answered");
        QCOMPARE(dialogs.count(), 1);
        QVERIFY(!dialogs.at(0).accepted);
    }
};

QTEST_MAIN(tst_TestHelpers)
#include "tst_testhelpers.moc"
