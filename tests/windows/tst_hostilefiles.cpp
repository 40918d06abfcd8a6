// SPDX-License-Identifier: MIT
// Files that are no sound, or not even files, chosen with the sound button of the real main
// window: each ends in a clear error box (or, for a folder, the dialog itself declines it), the
// call returns promptly, and the fields and the countdown are as they were. A file whose name
// has blanks and Finnish letters is a good one and plays. WAV files with odd formats either play
// through the real sink at expiry or are refused when chosen, and never bring the program down.
#include "WindowsTest.h"
#include "components/MaskEdit.h"
#include "components/MediaPlayer.h"
#include "components/SoundDevice.h"
#include "components/Timer.h"
#include "desktop/StayOnTop.h"
#include "tests/support/FileDialogDriver.h"
#include "tests/support/ModalBox.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/SinkRecorder.h"
#include "tests/support/TestProbe.h"
#include "tests/support/TestWav.h"
#include "windows/TPaaLomake.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace naksuri;

namespace {

// A generous bound: a choice takes well under a second; only a hang takes this long.
constexpr qint64 hangMs = 5000;

// Runs a step right before the dialog's file-name field takes the Return key, after the name
// has been typed: the moment between the user's choice and the program's open.
class BeforeReturn : public QObject
{
public:
    explicit BeforeReturn(std::function<void()> step) : m_step(std::move(step)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return && m_step)
            std::exchange(m_step, {})();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_step;
};

} // namespace

class tst_HostileFiles : public WindowsTest
{
    Q_OBJECT

    QTemporaryDir m_dir;
    SinkRecorder m_recorder;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString minutes() { return m_windows->minutes(); }
    QString seconds() { return m_windows->seconds(); }
    void tick() { m_windows->tick(); }

    // Chooses `entry` with the sound button; `beforeReturn` runs as the dialog takes the name.
    // Returns the error boxes' texts.
    QStringList choose(const QString& entry, std::function<void()> beforeReturn = {},
                       bool* accepted = nullptr)
    {
        BeforeReturn hook(std::move(beforeReturn));
        ModalBox boxes;
        // QTest types ASCII only. Other letters arrive as key events that carry their text, as
        // a keyboard layout or an input method delivers them; the driver then only presses Return.
        const bool ascii =
            std::all_of(entry.cbegin(), entry.cend(), [](QChar c) { return c.unicode() < 0x80; });
        FileDialogDriver dialogs({{ascii ? entry : QString()}}, [&](QFileDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!edit)
                return;
            edit->installEventFilter(&hook);
            if (!ascii) {
                edit->selectAll();
                for (const QChar c : entry)
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c),
                                        Qt::NoModifier);
            }
        });
        main().WavFile->click(); // returns once the dialog and any error box are closed
        QStringList texts;
        for (int i = 0; i < boxes.count(); ++i) {
            if (boxes.at(i).caption != QStringLiteral("Naksuri") ||
                boxes.at(i).icon != QMessageBox::Critical)
                texts << QStringLiteral("<not an error box>");
            texts << boxes.at(i).text;
        }
        if (accepted)
            *accepted = dialogs.count() == 1 && dialogs.at(0).accepted;
        return texts;
    }

private slots:
    void initTestCase()
    {
        WindowsTest::initTestCase();
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_recorder.start(), qPrintable(m_recorder.errorText()));

        QVERIFY(writeFile(path(QStringLiteral("tone.wav")), TestWav::tone(16000, 0.5)));
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.wav"))).constData(), 0600),
                 0);
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.wav")));
        QVERIFY(
            QFile::link(path(QStringLiteral("loop-b.wav")), path(QStringLiteral("loop-a.wav"))));
        QVERIFY(
            QFile::link(path(QStringLiteral("loop-a.wav")), path(QStringLiteral("loop-b.wav"))));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("zero.wav"))));
        QVERIFY(QFile::link(QStringLiteral("/dev/random"), path(QStringLiteral("random.wav"))));
        QVERIFY(writeFile(path(QStringLiteral("empty.wav")), {}));
        // 4 GiB that take no disk: a header that declares the whole file as samples, then a
        // hole. Opening must not read it, nor hold it in memory.
        {
            QFile huge(path(QStringLiteral("huge.wav")));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QCOMPARE(huge.write(TestWav::header(16000, 0xFFFFFFFFu - 36)), qint64(44));
            QVERIFY(huge.resize(qint64(4) << 30));
        }
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("kansio ä ö")));
        QVERIFY(writeFile(path(QStringLiteral("kansio ä ö/ääni, ö ja välit.wav")),
                          TestWav::tone(16000, 0.5)));
    }

    void init()
    {
        WindowsTest::init();
        m_windows->showMain();
    }

    void badChoiceLosesNothing_data()
    {
        QTest::addColumn<QString>("entry");    // typed into the dialog; $DIR is the test folder
        QTest::addColumn<QString>("boxText");  // a part of the one error box, empty for none
        QTest::addColumn<QString>("atReturn"); // what happens to tone.wav as the dialog takes it

        QTest::newRow("FIFO") << "$DIR/fifo.wav"
                              << "ei ole tavallinen tiedosto"
                              << "";
        // Qt's dialog opens a folder instead of returning it: the player never sees it.
        QTest::newRow("directory") << "$DIR/folder.wav"
                                   << ""
                                   << "";
        // The dialog adds ".wav" to a typed name without one, so the devices come as .wav links.
        QTest::newRow("/dev/zero") << "$DIR/zero.wav"
                                   << "ei ole tavallinen tiedosto"
                                   << "";
        QTest::newRow("/dev/random") << "$DIR/random.wav"
                                     << "ei ole tavallinen tiedosto"
                                     << "";
        QTest::newRow("symlink loop") << "$DIR/loop-a.wav"
                                      << "ei löydy"
                                      << "";
        QTest::newRow("0-byte file") << "$DIR/empty.wav"
                                     << "on tyhjä"
                                     << "";
        QTest::newRow("removed between choice and open") << "$DIR/tone.wav"
                                                         << "tone.wav\" ei löydy"
                                                         << "remove";
        QTest::newRow("replaced by a FIFO between choice and open") << "$DIR/tone.wav"
                                                                    << "ei ole tavallinen tiedosto"
                                                                    << "fifo";
    }
    void badChoiceLosesNothing()
    {
        QFETCH(QString, entry);
        QFETCH(QString, boxText);
        QFETCH(QString, atReturn);
        entry.replace(QLatin1String("$DIR"), m_dir.path());
        const QString tone = path(QStringLiteral("tone.wav"));
        const QByteArray toneBytes = TestWav::tone(16000, 0.5);
        const auto putToneBack = [&] {
            QFile::remove(tone);
            writeFile(tone, toneBytes);
        };
        // For the rows after this one, whatever happens here.
        const auto restore = qScopeGuard(putToneBack);

        // A chosen sound, a countdown that ran for a while and was stopped, then edited fields.
        QVERIFY(choose(tone).isEmpty());
        QVERIFY(TestProbe::countdown(main()).AaniValittu);
        m_windows->start("03", "20");
        tick();
        tick();
        QCOMPARE(seconds(), QStringLiteral("18"));
        main().seis->click();
        main().MaskEdit2->setFieldText("45");

        QElapsedTimer clock;
        clock.start();
        bool accepted = false;
        const QStringList texts = choose(
            entry,
            [&] {
                if (atReturn == QLatin1String("remove")) {
                    QVERIFY(QFile::remove(tone));
                } else if (atReturn == QLatin1String("fifo")) {
                    QVERIFY(QFile::remove(tone));
                    QCOMPARE(::mkfifo(QFile::encodeName(tone).constData(), 0600), 0);
                }
            },
            &accepted);
        QVERIFY2(clock.elapsed() < hangMs, "a hostile file must not hang the choice");

        if (boxText.isEmpty()) {
            QCOMPARE(texts, QStringList{});
            QVERIFY(!accepted);
            // Declined by the dialog: the old choice stands.
            QVERIFY(TestProbe::countdown(main()).AaniValittu);
            QVERIFY(TestProbe::sound(*main().MediaPlayer1).open);
        } else {
            QCOMPARE(texts.size(), 1);
            QVERIFY2(texts[0].contains(boxText), qPrintable(texts[0]));
            // The old sound was closed by the attempt; the choice stands, so the next expiry
            // says that no sound is open.
            QVERIFY(TestProbe::countdown(main()).AaniValittu);
            QVERIFY(!TestProbe::sound(*main().MediaPlayer1).open);
        }
        QVERIFY(!TestProbe::sound(*main().MediaPlayer1).playing);

        // The fields, the saved start texts and the buttons are untouched; the program goes on
        // where it was: the window on top with the minutes field focused, and a start counts
        // down from the edited fields.
        QCOMPARE(minutes(), QStringLiteral("03"));
        QCOMPARE(seconds(), QStringLiteral("45"));
        QCOMPARE(TestProbe::countdown(main()).AlkuMinuutit, std::string("03"));
        QCOMPARE(TestProbe::countdown(main()).AlkuSekunnit, std::string("20"));
        QVERIFY(main().alkaa->isVisible());
        QVERIFY(main().WavFile->isVisible());
        QVERIFY(!main().seis->isVisible());
        QVERIFY(!main().Timer1->isEnabled());
        QTRY_VERIFY(isStayOnTop(main()));
        QTRY_COMPARE(QApplication::focusWidget(), main().MaskEdit1);
        main().alkaa->click();
        tick();
        QCOMPARE(minutes(), QStringLiteral("03"));
        QCOMPARE(seconds(), QStringLiteral("44"));
        main().seis->click();

        // And a good file can be chosen again.
        putToneBack();
        QVERIFY(choose(tone).isEmpty());
        QVERIFY(TestProbe::countdown(main()).AaniValittu);
    }

    // A 4 GiB file is a valid, if long, sound: it opens at once and plays as a stream, never read
    // whole into memory.
    void hugeSparseFileOpensAndStreams()
    {
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(choose(path(QStringLiteral("huge.wav"))), QStringList{});
        QVERIFY2(clock.elapsed() < hangMs, "opening must not read the whole file");
        QVERIFY(TestProbe::countdown(main()).AaniValittu);
        QVERIFY(TestProbe::sound(*main().MediaPlayer1).length > qint64(1) << 30);

        m_windows->start("00", "01");
        tick();
        QVERIFY(TestProbe::sound(*main().MediaPlayer1).playing);
        QTRY_VERIFY(TestProbe::sound(*main().MediaPlayer1).position > 0);
        main().MediaPlayer1->close();
        QVERIFY(!TestProbe::sound(*main().MediaPlayer1).playing);
    }

    void oddFormatsPlayOrAreRefused_data()
    {
        QTest::addColumn<TestWav::Format>("format");
        QTest::addColumn<double>("duration"); // seconds
        QTest::addColumn<QString>("boxText"); // a part of the error box's text; empty: it plays

        using F = TestWav::Format;
        const QString badRate = QStringLiteral("näytteenottotaajuutta %1 Hz ei voi soittaa");
        // Qt's PulseAudio output divided by zero on these (its 20 ms period has no frames).
        QTest::newRow("1 Hz") << F{.rate = 1} << 8.0 << badRate.arg(1);
        QTest::newRow("49 Hz") << F{.rate = 49} << 2.0 << badRate.arg(49);
        QTest::newRow("50 Hz") << F{.rate = 50} << 2.0 << badRate.arg(50);
        QTest::newRow("999 Hz") << F{.rate = 999} << 0.5 << badRate.arg(999);
        QTest::newRow("1000 Hz, converted up") << F{.rate = 1000} << 0.5 << QString();
        QTest::newRow("768 kHz, converted down") << F{.rate = 768000} << 0.5 << QString();
        QTest::newRow("768001 Hz") << F{.rate = 768001} << 0.001 << badRate.arg(768001);
        QTest::newRow("largest signed rate")
            << F{.rate = 2147483647} << 0.0000001 << badRate.arg(2147483647);
        // libsndfile refuses these itself, in its own words.
        QTest::newRow("largest rate the header holds")
            << F{.rate = 4294967295u} << 0.0000001 << QStringLiteral("odd.wav\" ei voi soittaa: ");
        QTest::newRow("0 channels")
            << F{.channels = 0} << 0.5 << QStringLiteral("odd.wav\" ei voi soittaa: ");
        QTest::newRow("255 channels") << F{.channels = 255} << 0.25 << QString();
        QTest::newRow("8-bit") << F{.bits = 8} << 0.5 << QString();
        QTest::newRow("24-bit stereo") << F{.channels = 2, .bits = 24} << 0.5 << QString();
        QTest::newRow("32-bit") << F{.bits = 32} << 0.5 << QString();
        QTest::newRow("float 44.1 kHz")
            << F{.rate = 44100, .bits = 32, .isFloat = true} << 0.5 << QString();
    }
    void oddFormatsPlayOrAreRefused()
    {
        QFETCH(TestWav::Format, format);
        QFETCH(double, duration);
        QFETCH(QString, boxText);
        const QString file = path(QStringLiteral("odd.wav"));
        const auto frames = std::max<qint64>(1, std::llround(duration * format.rate));
        QVERIFY(writeFile(file, TestWav::wav(format, frames)));

        const QStringList texts = choose(file);
        if (!boxText.isEmpty()) {
            QCOMPARE(texts.size(), 1);
            QVERIFY2(texts[0].contains(boxText), qPrintable(texts[0]));
            QVERIFY(!TestProbe::countdown(main()).AaniValittu);
            return;
        }
        QCOMPARE(texts, QStringList{});
        QVERIFY(TestProbe::countdown(main()).AaniValittu);

        // At expiry the sound goes through the real sink and is heard on its monitor.
        ModalBox boxes;
        m_recorder.clear();
        m_windows->start("00", "01");
        tick();
        QCOMPARE(seconds(), QStringLiteral("00"));
        QVERIFY2(
            QTest::qWaitFor(
                [this] { return m_recorder.recentPeak(100) > SinkRecorder::audiblePeak; }, 3000),
            "the sound is heard");
        QTRY_VERIFY_WITH_TIMEOUT(!TestProbe::sound(*main().MediaPlayer1).playing, hangMs);
        QCOMPARE(TestProbe::sound(*main().MediaPlayer1).lastError, std::string());
        QCOMPARE(boxes.count(), 0);
    }

    void nameWithBlanksAndFinnishLettersPlays()
    {
        const QString name = path(QStringLiteral("kansio ä ö/ääni, ö ja välit.wav"));
        QCOMPARE(choose(name), QStringList{});
        QVERIFY(TestProbe::countdown(main()).AaniValittu);
        QCOMPARE(main().MediaPlayer1->fileName(), name);

        m_windows->start("00", "01");
        tick();
        QCOMPARE(seconds(), QStringLiteral("00"));
        QVERIFY(TestProbe::sound(*main().MediaPlayer1).playing);
        // The sink takes the sound and the position moves on: it is really being played.
        QTRY_VERIFY(TestProbe::sound(*main().MediaPlayer1).position > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!TestProbe::sound(*main().MediaPlayer1).playing, hangMs);
        QVERIFY(TestProbe::sound(*main().MediaPlayer1).lastError.empty());
    }
};

QTEST_MAIN(tst_HostileFiles)
#include "tst_hostilefiles.moc"
