// SPDX-License-Identifier: MIT
#include "WindowsTest.h"
#include "components/MaskEdit.h"
#include "components/MediaPlayer.h"
#include "components/SoundDevice.h"
#include "components/Timer.h"
#include "desktop/StayOnTop.h"
#include "tests/sound/SoundServer.h"
#include "tests/support/FileDialogDriver.h"
#include "tests/support/ModalBox.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/SinkRecorder.h"
#include "tests/support/TestProbe.h"
#include "tests/support/TestWav.h"
#include "tests/support/XWindow.h"
#include "windows/TPaaLomake.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace naksuri;

namespace {

// Set in the child process that runs with no sound server (see expiryWithoutSoundServer).
constexpr char noSoundServer[] = "NAKSURI_TEST_NO_SOUND_SERVER";

// Calls back whenever the widget it filters is painted.
class PaintSpy : public QObject
{
public:
    explicit PaintSpy(std::function<void()> onPaint) : m_onPaint(std::move(onPaint)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_onPaint();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onPaint;
};

} // namespace

class tst_AlarmSound : public WindowsTest
{
    Q_OBJECT

    QTemporaryDir m_dir;
    SinkRecorder m_recorder;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // "$DIR" in a typed entry stands for the test's folder.
    QStringList typed(QStringList entries) const
    {
        for (QString& entry : entries)
            entry.replace(QLatin1String("$DIR"), m_dir.path());
        return entries;
    }

    // Clicks the sound button once per answer, each typed into its dialog (see
    // FileDialogDriver). Returns the error boxes shown meanwhile.
    QList<ModalBox::Seen> choose(const QList<QStringList>& answers)
    {
        QList<ModalBox::Seen> seen;
        for (const QStringList& answer : answers) {
            ModalBox boxes;
            FileDialogDriver dialogs({typed(answer)});
            main().WavFile->click(); // returns once the dialog and any error box are closed
            if (dialogs.count() != 1)
                QTest::qFail("the sound button did not open its dialog", __FILE__, __LINE__);
            for (int i = 0; i < boxes.count(); ++i)
                seen << boxes.at(i);
        }
        return seen;
    }

    // Has the program reach `server` instead of the desktop's sound server until the returned
    // guard goes.
    [[nodiscard]] static auto reachOnly(const SoundServer& server)
    {
        const QByteArray desktopServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", QByteArray::fromStdString(server.address()));
        return qScopeGuard([desktopServer] { qputenv("PULSE_SERVER", desktopServer); });
    }

    // A one-second countdown run to its end on the test's own clock. No error box may appear.
    void expire()
    {
        ModalBox boxes;
        m_windows->start("00", "01");
        QVERIFY(main().Timer1->isEnabled());
        m_windows->tick();
        QVERIFY(!main().Timer1->isEnabled());
        QCOMPARE(m_windows->seconds(), QStringLiteral("00"));
        QVERIFY(main().WavFile->isVisible());
        QCOMPARE(boxes.count(), 0);
    }

    // Waits until the null sink plays the tone.
    bool heard()
    {
        return QTest::qWaitFor(
            [this] { return m_recorder.recentPeak(100) > SinkRecorder::audiblePeak; }, 3000);
    }

    void verifyOnTopWithMinutesFocused()
    {
        QTRY_VERIFY(isStayOnTop(main()));
        QTRY_VERIFY(XWindow::isAbove(main()));
        QTRY_COMPARE(QApplication::focusWidget(), main().MaskEdit1);
    }

    // Records, while an error box is up, what the main window shows: its
    // fields, and whether the buttons are back as after any expiry.
    std::function<void(QMessageBox&)> whatTheWindowShows(QString& fields, bool& buttonsBack)
    {
        return [this, &fields, &buttonsBack](QMessageBox&) {
            fields = QString::fromStdString(main().MaskEdit1->fieldText() + ":" +
                                            main().MaskEdit2->fieldText());
            buttonsBack = main().alkaa->isVisible() && main().WavFile->isVisible() &&
                          !main().seis->isVisible() && !main().Timer1->isEnabled();
        };
    }

private slots:
    void initTestCase()
    {
        WindowsTest::initTestCase();
        QVERIFY(m_dir.isValid());
        if (!qEnvironmentVariableIsSet(noSoundServer))
            QVERIFY2(m_recorder.start(), qPrintable(m_recorder.errorText()));
        QVERIFY(writeFile(path(QStringLiteral("tone.wav")), TestWav::tone(16000, 0.5)));
        QVERIFY(writeFile(path(QStringLiteral("long.wav")), TestWav::tone(8000, 10)));
        QVERIFY(writeFile(path(QStringLiteral("text.wav")), "Tämä ei ole ääntä.\n"));
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.wav"))).constData(), 0600),
                 0);
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.wav")));
    }

    void init()
    {
        WindowsTest::init();
        m_windows->showMain();
        QTRY_VERIFY(XWindow::isAbove(main()));
    }

    void dialogStartsWithPatternThenLastAcceptedName()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        bool placedAndOnTop = false;
        FileDialogDriver dialogs({typed({"$DIR/tone"}), typed({"$DIR/gone/missing.wav"}), {}},
                                 [&](QFileDialog& dialog) {
                                     // Centred across, a third of the way down, by its outer frame;
                                     // the main window has left its stay-on-top band so it cannot
                                     // cover the dialog.
                                     QTRY_VERIFY(!XWindow::outerFrame(dialog).isEmpty());
                                     const QSize outer = XWindow::outerFrame(dialog).size();
                                     QTRY_COMPARE(XWindow::outerFrame(dialog).topLeft(),
                                                  QPoint((screen.width() - outer.width()) / 2,
                                                         (screen.height() - outer.height()) / 3));
                                     QTRY_VERIFY(!XWindow::isAbove(main()));
                                     QTRY_COMPARE(QApplication::activeWindow(), &dialog);
                                     placedAndOnTop = true;
                                 });
        ModalBox boxes;
        for (int i = 0; i < 3; ++i)
            main().WavFile->click();
        QCOMPARE(dialogs.count(), 3);
        QVERIFY(placedAndOnTop);

        const FileDialogDriver::Seen& first = dialogs.at(0);
        QCOMPARE(first.startText, QStringLiteral("*.wav"));
        QCOMPARE(first.title, QFileDialog::tr("Open")); // the toolkit's own, none of ours
        QCOMPARE(first.fileTypes, QStringList{QStringLiteral("Sound  (*.wav)")});
        QCOMPARE(first.fileMode, QFileDialog::AnyFile); // one file, which need not exist
        QCOMPARE(first.nativeDialog, false);
        QCOMPARE(first.modality, Qt::ApplicationModal);
        QCOMPARE(first.parent, nullptr);
        // A name typed without an extension gets ".wav", and that file is opened.
        QVERIFY(first.accepted);
        QCOMPARE(first.selectedFiles, QStringList{path(QStringLiteral("tone.wav"))});

        // Next time the full name of the last accepted file is offered, in its folder; a name
        // that failed to open, in a folder that does not exist, is offered whole as well.
        QCOMPARE(dialogs.at(1).startText, path(QStringLiteral("tone.wav")));
        QCOMPARE(dialogs.at(1).directory, m_dir.path());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(dialogs.at(2).startText, path(QStringLiteral("gone/missing.wav")));
        QVERIFY(!dialogs.at(2).accepted);
    }

    void choicesDecideTheNextExpiry_data()
    {
        QTest::addColumn<QList<QStringList>>("answers"); // one per click of the sound button
        QTest::addColumn<QStringList>("boxTexts");       // a part of each error box's text
        QTest::addColumn<bool>("chosen");

        const QStringList cancel;
        const QStringList tone{QStringLiteral("$DIR/tone.wav")};
        const QStringList missing{QStringLiteral("$DIR/missing.wav")};
        using Answers = QList<QStringList>;
        QTest::newRow("nothing chosen") << Answers{} << QStringList{} << false;
        QTest::newRow("cancelled on first use") << Answers{cancel} << QStringList{} << false;
        QTest::newRow("WAV chosen") << Answers{tone} << QStringList{} << true;
        QTest::newRow("chosen, then a cancelled dialog")
            << Answers{tone, cancel} << QStringList{} << true;
        QTest::newRow("missing file")
            << Answers{missing} << QStringList{QStringLiteral("missing.wav\" ei löydy")} << false;
        QTest::newRow("FIFO, must not hang")
            << Answers{{QStringLiteral("$DIR/fifo.wav")}}
            << QStringList{QStringLiteral("fifo.wav\" ei ole tavallinen tiedosto")} << false;
        QTest::newRow("text renamed .wav")
            << Answers{{QStringLiteral("$DIR/text.wav")}}
            << QStringList{QStringLiteral("Format not recognised")} << false;
        QTest::newRow("failed open, then chosen")
            << Answers{missing, tone} << QStringList{QStringLiteral("ei löydy")} << true;
        // Neither reaches the player: Return enters the folder, or lists what matches.
        QTest::newRow("folder named .wav is entered, not chosen")
            << Answers{{QStringLiteral("$DIR/folder.wav")}} << QStringList{} << false;
        QTest::newRow("pattern lists files, is not chosen")
            << Answers{{QStringLiteral("*.wav")}} << QStringList{} << false;
    }
    void choicesDecideTheNextExpiry()
    {
        QFETCH(QList<QStringList>, answers);
        QFETCH(QStringList, boxTexts);
        QFETCH(bool, chosen);

        const QList<ModalBox::Seen> boxes = choose(answers);
        QCOMPARE(boxes.size(), boxTexts.size());
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            QCOMPARE(boxes[i].caption, QStringLiteral("Naksuri"));
            QCOMPARE(boxes[i].icon, QMessageBox::Critical);
            QVERIFY2(boxes[i].text.contains(boxTexts[i]), qPrintable(boxes[i].text));
        }
        QCOMPARE(TestProbe::countdown(main()).AaniValittu, chosen);
        // After a cancel, a choice or an error box alike.
        verifyOnTopWithMinutesFocused();

        m_recorder.clear();
        expire();
        if (chosen) {
            QVERIFY2(heard(), "the chosen sound plays at expiry");
        } else {
            QVERIFY2(m_recorder.quietFor(1000), "expiry with no sound chosen is silent");
            QVERIFY(!TestProbe::sound(*main().MediaPlayer1).playing);
        }
    }

    // A chosen sound that cannot start at expiry (no sound server here) is not silently lost:
    // the countdown ends as always, and then the error box says why nothing sounds. Run in a
    // child process whose PULSE_SERVER points nowhere: a process keeps the sound server it
    // found first.
    void expiryWithoutSoundServer()
    {
        if (!qEnvironmentVariableIsSet(noSoundServer)) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PULSE_SERVER"), path(QStringLiteral("no-such-server")));
            env.insert(QString::fromLatin1(noSoundServer), QStringLiteral("1"));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("expiryWithoutSoundServer")});
            QVERIFY2(child.waitForFinished(60000), "must not hang without a sound server");
            const QString output = QString::fromLocal8Bit(child.readAll());
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     qPrintable(output));
            return;
        }

        QVERIFY(choose({typed({"$DIR/tone.wav"})}).isEmpty());
        QVERIFY(TestProbe::countdown(main()).AaniValittu);

        QString fieldsAtBox;
        bool buttonsBackAtBox = false;
        ModalBox boxes(whatTheWindowShows(fieldsAtBox, buttonsBackAtBox));
        m_windows->start("00", "01");
        m_windows->tick();
        // The play finds out on the sound server's thread, and the box follows.
        QVERIFY(boxes.waitForBoxes(1));

        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.at(0).caption, QStringLiteral("Naksuri"));
        QCOMPARE(boxes.at(0).icon, QMessageBox::Critical);
        QVERIFY2(boxes.at(0).text.startsWith(QStringLiteral("Hälytysääntä ei voi soittaa: ")),
                 qPrintable(boxes.at(0).text));
        QCOMPARE(fieldsAtBox, QStringLiteral("00:00"));
        QVERIFY(buttonsBackAtBox);
        QVERIFY(!TestProbe::sound(*main().MediaPlayer1).playing);
        // The choice stands: the next expiry tries again (and says so again).
        QVERIFY(TestProbe::countdown(main()).AaniValittu);
        QVERIFY(TestProbe::sound(*main().MediaPlayer1).open);
    }

    // A sound server that came back but hangs (its socket takes connections, nothing answers):
    // neither choosing nor the alarm waits for it. At 00:00 the fields and buttons are back, and
    // while the play waits beside the event loop the window repaints and takes typed keys; after
    // 3 s the error box says that the server does not answer. Once the server runs again, the
    // next expiry plays.
    void expiryWithTheSoundServerHung()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("server")));
        SoundServer server(path(QStringLiteral("server")).toStdString());
        server.start();
        const auto restore = reachOnly(server);
        server.hold();

        QVERIFY(choose({typed({"$DIR/tone.wav"})}).isEmpty());
        verifyOnTopWithMinutesFocused();
        QString fieldsAtBox;
        bool buttonsBackAtBox = false;
        ModalBox boxes(whatTheWindowShows(fieldsAtBox, buttonsBackAtBox));
        m_windows->start("00", "01");
        // The keys are typed through the X server before the expiry, and wait in
        // the window's queue until the event loop next runs, after it: the
        // 3 s the program gives the server start only once the typing tool,
        // however slow on a busy machine, has done its part.
        XWindow::xType(QStringLiteral("05"));
        m_windows->tick(); // the expiry, and the play it starts, return at once
        QCOMPARE(m_windows->seconds(), QStringLiteral("00"));
        QVERIFY(main().alkaa->isVisible() && main().WavFile->isVisible());
        QVERIFY(TestProbe::sound(*main().MediaPlayer1).playing); // still waiting for the server
        main().MaskEdit1->enter(); // the keys replace the field's text

        int paints = 0;
        PaintSpy spy([&] { ++paints; });
        main().MaskEdit1->installEventFilter(&spy);
        main().MaskEdit1->update();
        QTRY_VERIFY(paints > 0);
        QTRY_COMPARE(m_windows->minutes(), QStringLiteral("05"));
        QCOMPARE(boxes.count(), 0);
        QVERIFY(TestProbe::sound(*main().MediaPlayer1).playing);

        QVERIFY(boxes.waitForBoxes(1, 10000));
        QCOMPARE(boxes.at(0).caption, QStringLiteral("Naksuri"));
        QCOMPARE(boxes.at(0).icon, QMessageBox::Critical);
        QCOMPARE(boxes.at(0).text,
                 QStringLiteral("Hälytysääntä ei voi soittaa: äänipalvelin ei vastaa."));
        QCOMPARE(fieldsAtBox, QStringLiteral("05:00"));
        QVERIFY(buttonsBackAtBox);
        QVERIFY(!TestProbe::sound(*main().MediaPlayer1).playing);
        QVERIFY(TestProbe::sound(*main().MediaPlayer1).open);

        server.resume();
        m_windows->start("00", "01");
        m_windows->tick();
        QTRY_VERIFY(TestProbe::sound(*main().MediaPlayer1).position > 0);
        QTRY_VERIFY(!TestProbe::sound(*main().MediaPlayer1).playing);
        QCOMPARE(TestProbe::sound(*main().MediaPlayer1).lastError, std::string());
        QCOMPARE(boxes.count(), 1);
    }

    // The sound server hangs in the middle of one alarm and the next countdown expires while it
    // still hangs: that alarm is not swallowed by the sound the server no longer plays. 3 s after
    // its 00:00 the error box says the server does not answer, and once the server runs again
    // nothing of the old alarm is left to play late; the next expiry plays.
    void expiryWhileTheSoundServerHangsMidAlarm()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("hung-server")));
        SoundServer server(path(QStringLiteral("hung-server")).toStdString());
        server.start();
        const auto restore = reachOnly(server);

        QVERIFY(choose({typed({"$DIR/long.wav"})}).isEmpty());
        expire();
        QTRY_VERIFY(TestProbe::sound(*main().MediaPlayer1).position > 0);
        server.hold();

        QString fieldsAtBox;
        bool buttonsBackAtBox = false;
        ModalBox boxes(whatTheWindowShows(fieldsAtBox, buttonsBackAtBox));
        m_windows->start("00", "01");
        m_windows->tick();
        QCOMPARE(m_windows->seconds(), QStringLiteral("00"));
        QVERIFY(boxes.waitForBoxes(1, 10000));
        QCOMPARE(boxes.at(0).caption, QStringLiteral("Naksuri"));
        QCOMPARE(boxes.at(0).icon, QMessageBox::Critical);
        QCOMPARE(boxes.at(0).text,
                 QStringLiteral("Hälytysääntä ei voi soittaa: äänipalvelin ei vastaa."));
        QCOMPARE(fieldsAtBox, QStringLiteral("00:00"));
        QVERIFY(buttonsBackAtBox);
        QVERIFY(!TestProbe::sound(*main().MediaPlayer1).playing);

        server.resume();
        m_windows->start("00", "01");
        m_windows->tick();
        QTRY_VERIFY(TestProbe::sound(*main().MediaPlayer1).position > 0);
        QVERIFY(TestProbe::sound(*main().MediaPlayer1).playing);
        QCOMPARE(TestProbe::sound(*main().MediaPlayer1).lastError, std::string());
        QCOMPARE(boxes.count(), 1);
    }

    // A file that is refused after a good sound was chosen has closed the good one, but the
    // choice stands: the next expiry puts the window back as always and then says in the error
    // box that no sound is open, instead of a silent 00:00 the user would take for a lost alarm.
    void refusedFileAfterAGoodOneIsReportedAtTheNextExpiry()
    {
        QVERIFY(choose({typed({"$DIR/tone.wav"})}).isEmpty());
        const QList<ModalBox::Seen> refused = choose({typed({"$DIR/text.wav"})});
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.at(0).text.contains(QStringLiteral("Format not recognised")),
                 qPrintable(refused.at(0).text));
        QVERIFY(TestProbe::countdown(main()).AaniValittu);
        QVERIFY(!TestProbe::sound(*main().MediaPlayer1).open);
        verifyOnTopWithMinutesFocused();

        for (int expiry = 0; expiry < 2; ++expiry) {
            QString fieldsAtBox;
            bool buttonsBackAtBox = false;
            ModalBox boxes(whatTheWindowShows(fieldsAtBox, buttonsBackAtBox));
            m_recorder.clear();
            m_windows->start("00", "01");
            m_windows->tick(); // returns once the box is closed
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.at(0).caption, QStringLiteral("Naksuri"));
            QCOMPARE(boxes.at(0).icon, QMessageBox::Critical);
            QCOMPARE(boxes.at(0).text, QStringLiteral("No MCI device open."));
            QCOMPARE(fieldsAtBox, QStringLiteral("00:00"));
            QVERIFY(buttonsBackAtBox);
            QVERIFY(m_recorder.quietFor(1000));
            QVERIFY(TestProbe::countdown(main()).AaniValittu);
        }

        // Choosing a good sound again brings the alarm back.
        QVERIFY(choose({typed({"$DIR/tone.wav"})}).isEmpty());
        m_recorder.clear();
        expire();
        QVERIFY(heard());
    }

    // The sound only has to be unpaused at 00:00, but the expiry's 00:00 is painted before
    // even that, so the countdown ends on time to the eye whatever the sound server does.
    void expiryShowsZeroBeforeTheSoundStarts()
    {
        QVERIFY(choose({typed({"$DIR/tone.wav"})}).isEmpty());
        m_windows->start("00", "01");
        QStringList paintedSilent; // the seconds field as painted while nothing plays
        PaintSpy spy([&] {
            if (!TestProbe::sound(*main().MediaPlayer1).playing)
                paintedSilent << QString::fromStdString(main().MaskEdit2->fieldText());
        });
        main().MaskEdit2->installEventFilter(&spy);
        m_recorder.clear();
        m_windows->tick();
        QVERIFY(heard());
        QVERIFY2(paintedSilent.contains(QStringLiteral("00")),
                 qPrintable(paintedSilent.join(u',')));
    }

    void choosingAnotherFileStopsThePlayingSound()
    {
        choose({typed({"$DIR/long.wav"})});
        m_recorder.clear();
        expire();
        QVERIFY(heard());

        // The old sound goes on while the dialog is open; the new file's open ends it.
        bool playingWhileOpen = false;
        {
            FileDialogDriver dialogs({typed({"$DIR/tone.wav"})}, [&](QFileDialog&) {
                playingWhileOpen = TestProbe::sound(*main().MediaPlayer1).playing;
            });
            main().WavFile->click();
            QCOMPARE(dialogs.count(), 1);
        }
        QVERIFY(playingWhileOpen);
        QVERIFY(!TestProbe::sound(*main().MediaPlayer1).playing);
        QVERIFY2(m_recorder.stopsThenQuietFor(500), "the old sound stopped");

        m_recorder.clear();
        expire();
        QVERIFY2(heard(), "the new sound plays at the next expiry");
        QCOMPARE(main().MediaPlayer1->fileName(), path(QStringLiteral("tone.wav")));
    }

    void soundOutlivesCountdownsButNotTheWindow()
    {
        choose({typed({"$DIR/long.wav"})});
        m_recorder.clear();
        expire();
        QVERIFY(heard());

        // Starting, stopping and expiring again leave the playing sound alone: it goes on from
        // where it is and does not start over.
        qint64 position = TestProbe::sound(*main().MediaPlayer1).position;
        const auto stillPlaying = [&] {
            QVERIFY(TestProbe::sound(*main().MediaPlayer1).playing);
            QTRY_VERIFY(TestProbe::sound(*main().MediaPlayer1).position > position);
            position = TestProbe::sound(*main().MediaPlayer1).position;
            m_recorder.clear();
            QVERIFY(heard());
        };
        main().MaskEdit2->setFieldText("05");
        main().alkaa->click();
        QVERIFY(main().seis->isVisible());
        stillPlaying();
        main().seis->click();
        QVERIFY(!main().Timer1->isEnabled());
        stillPlaying();
        expire();
        stillPlaying();

        // Ending the program ends the sound.
        m_windows.reset();
        QVERIFY2(m_recorder.stopsThenQuietFor(500), "closing the window stops the sound");
    }
};

QTEST_MAIN(tst_AlarmSound)
#include "tst_alarmsound.moc"
