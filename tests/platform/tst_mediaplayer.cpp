// SPDX-License-Identifier: MIT
#include "EMCIDeviceError.h"
#include "MediaPlayer.h"
#include "PcmStream.h"
#include "SinkFormat.h"
#include "SinkRecorder.h"
#include "SoundFile.h"
#include "TestWav.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <sys/stat.h>

using naksuri::EMCIDeviceError;
using naksuri::MediaPlayer;

namespace {

// The recipe for a test sound, filled in with designated initialisers. An empty `{}` gives half a
// second of 16-bit mono at 16000 Hz, which is 8000 frames. Several tests compare a length with
// that 8000 as a literal, so a change to these defaults has to reach them too.
struct Wav
{
    int rate = 16000;
    int channels = 1;
    int bits = 16; // 8, 16, 24 integer or 32 float
    double seconds = 0.5;
    // Each channel's signal at a time in seconds; a 440 Hz tone at half scale by default.
    std::function<double(int channel, double t)> signal = [](int, double t) {
        return 0.5 * std::sin(2 * std::numbers::pi * 440 * t);
    };
};

// The bytes of a RIFF WAVE file; declaredData overrides the data chunk's size field.
QByteArray wavBytes(const Wav& wav, qint64 declaredData = -1)
{
    // 32 bits alone selects float samples, so a 32-bit integer file cannot be asked for here.
    const TestWav::Format format{.rate = quint32(wav.rate),
                                 .channels = quint16(wav.channels),
                                 .bits = quint16(wav.bits),
                                 .isFloat = wav.bits == 32};
    // The length is rounded to whole frames: 0.5 s at 22050 Hz is 11025. The writer counts in
    // frames while `signal` takes seconds, so the lambda divides by the rate: frame 4000 at 16000
    // Hz is asked for as 0.25 s.
    return TestWav::wav(
        format, std::lround(wav.seconds * wav.rate),
        [&wav](int channel, qint64 frame) { return wav.signal(channel, double(frame) / wav.rate); },
        declaredData);
}

// Turns a refusal into a value the tests can compare: the exception's text, or an empty string
// when play threw nothing. Only EMCIDeviceError is caught; another exception type goes on to the
// caller.
QString playError(MediaPlayer& player)
{
    try {
        player.play();
    } catch (const EMCIDeviceError& e) {
        return QString::fromStdString(e.message());
    }
    return {};
}

// Waits for pactl to end. The result is false for a non-zero exit code and also when pactl cannot
// be started or crashes, because execute() then returns a negative number.
bool setSinkMuted(bool muted)
{
    return QProcess::execute(QStringLiteral("pactl"),
                             {QStringLiteral("set-sink-mute"), QStringLiteral("null"),
                              muted ? QStringLiteral("1") : QStringLiteral("0")}) == 0;
}

// Does two jobs: its presence makes main() take the child's path instead of running the tests, and
// its value is the sound file the child opens.
constexpr char childVariable[] = "NAKSURI_PLAY_WITHOUT_SOUND_SERVER";

// Runs in a child process whose sound server does not exist: play must say at once that it
// cannot start, and leave the file open for a later try.
int playWithoutSoundServer(int argc, char** argv)
{
    // The application object comes first because this path leaves main() before the one there is
    // made, and the player needs one in the child as well.
    QCoreApplication app(argc, argv);
    MediaPlayer player;
    player.setFileName(qEnvironmentVariable(childVariable));
    // Nothing catches a failure here, so a file that does not open ends the child abnormally, and
    // the parent sees that apart from a refused play.
    player.open();
    const QString text = playError(player);
    // The parent reads this text from standard output. The temporary stream flushes when the
    // statement ends, so the text is out before the child returns.
    QTextStream(stdout) << text;
    return !text.isEmpty() && !player.isPlaying() && player.isOpen() ? 0 : 1;
}

} // namespace

// The tests play real files into the sink named "null" and judge them by what one shared recorder
// hears. It runs from initTestCase() on, so a test clears it before the stretch it wants to
// measure; otherwise sound from an earlier test would count. Qt calls each `_data` function before
// its test and runs the test once per row.
class TestMediaPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void playsTheWholeSoundAudibly_data();
    void playsTheWholeSoundAudibly();
    void mutedSinkRecordsSilence();
    void playWithNothingOpenThrows();
    void rewindsAtTheEndAndGoesOnWhilePlaying();
    void stopsTheSound_data();
    void stopsTheSound();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void lengthComesFromTheSamplesNotTheHeader();
    void convertsToTheSinkFormat_data();
    void convertsToTheSinkFormat();
    void sinkGetsOnlyFormatsItPlays_data();
    void sinkGetsOnlyFormatsItPlays();
    void playWithoutSoundServerThrows();
    void playWithoutThePlayerLibraryThrows();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Returns the full path of the written file, ready for setFileName().
    QString writeWav(const QString& name, const Wav& wav);
    // Plays an opened file to its end while recording the sink.
    void playToTheEnd(MediaPlayer& player);
    QString playInChild(const QString& program, QProcessEnvironment env);

    // Holds every file the tests create, the installed copy included, and is removed along with
    // the test object.
    QTemporaryDir m_dir;
    SinkRecorder m_recorder;
    // Written once in initTestCase() and only read afterwards: 8000, 16000 and, at the lower rate
    // of 8000 Hz, 40000 frames.
    QString m_halfSecond;
    QString m_oneSecond;
    QString m_fiveSeconds;
};

QString TestMediaPlayer::writeWav(const QString& name, const Wav& wav)
{
    const QString file = path(name);
    // The test macros leave a function with a plain return, which does not fit one that returns a
    // string, so a failed write ends the whole run instead.
    if (!writeFile(file, wavBytes(wav)))
        qFatal("cannot write %s", qPrintable(file));
    return file;
}

void TestMediaPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_recorder.start(), qPrintable(m_recorder.errorText()));
    m_halfSecond = writeWav(QStringLiteral("half.wav"), {});
    m_oneSecond = writeWav(QStringLiteral("one.wav"), {.seconds = 1});
    m_fiveSeconds = writeWav(QStringLiteral("five.wav"), {.rate = 8000, .seconds = 5});
}

void TestMediaPlayer::cleanup()
{
    // Runs after each test and each data row, failed ones too, so a test that stops halfway with
    // the sink muted cannot silence those after it.
    setSinkMuted(false);
}

// A check that fails here leaves only this helper: the test is marked as failed, but its caller
// goes on with the next line.
void TestMediaPlayer::playToTheEnd(MediaPlayer& player)
{
    m_recorder.clear();
    player.play();
    QVERIFY(player.isPlaying());
    // play() returns while the sound still runs, so the wait keeps the event loop going until the
    // player reports its end. The files played this way last half a second, well within the five
    // allowed.
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
    QCOMPARE(player.lastError(), QString());
    QCOMPARE(player.position(), player.length());
    // What the sink played last reaches the monitor a moment later.
    const qint64 recorded = m_recorder.sampleCount();
    // The recorder's count grows during silence too, so another tenth of a second of samples shows
    // that the tail has arrived. Without this wait, a caller that counts loud samples could come
    // out short.
    QTRY_VERIFY(m_recorder.sampleCount() > recorded + SinkRecorder::samplesPerSecond / 10);
}

void TestMediaPlayer::playsTheWholeSoundAudibly_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::newRow("16-bit mono 44100 Hz") << 44100 << 1 << 16;
    QTest::newRow("8-bit mono 8000 Hz") << 8000 << 1 << 8;
    QTest::newRow("24-bit stereo 48000 Hz") << 48000 << 2 << 24;
    QTest::newRow("float stereo 22050 Hz") << 22050 << 2 << 32;
}

void TestMediaPlayer::playsTheWholeSoundAudibly()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    const Wav wav{.rate = rate, .channels = channels, .bits = bits, .seconds = 0.5};
    MediaPlayer player;
    player.setFileName(writeWav(QStringLiteral("tone.wav"), wav));
    player.open();
    // The rates in the table are all even, so half of one is a whole number of frames and the
    // comparison can be exact.
    QCOMPARE(player.length(), qint64(rate / 2));
    QCOMPARE(player.position(), 0);

    playToTheEnd(player);
    QVERIFY2(m_recorder.peak() > SinkRecorder::audiblePeak,
             qPrintable(QStringLiteral("peak %1").arg(m_recorder.peak())));
    // Stopping the sink as soon as it turns idle would cut the last ~100 ms.
    const qint64 toneSamples = SinkRecorder::samplesPerSecond / 2;
    // Losing 100 ms of the 500 would leave 80 % of the tone, under the 90 % asked for here. The
    // margin forgives up to 50 ms in all, for instance at the edges of the tone.
    QVERIFY2(m_recorder.loudSamples() > toneSamples * 9 / 10,
             qPrintable(QStringLiteral("%1 loud samples of %2")
                            .arg(m_recorder.loudSamples())
                            .arg(toneSamples)));
}

void TestMediaPlayer::mutedSinkRecordsSilence()
{
    // The same recording as above must be able to hear nothing.
    QVERIFY(setSinkMuted(true));
    MediaPlayer player;
    player.setFileName(m_halfSecond);
    player.open();
    // The player must still reach its end as usual, so the silence measured next comes from the
    // muting and not from a play that never ran.
    playToTheEnd(player);
    QVERIFY2(m_recorder.peak() < SinkRecorder::quietPeak,
             qPrintable(QStringLiteral("peak %1").arg(m_recorder.peak())));
    QCOMPARE(m_recorder.loudSamples(), 0);
}

// Three ways to have nothing open get the same answer: never opened, closed again, and a failed
// open after a good one.
void TestMediaPlayer::playWithNothingOpenThrows()
{
    MediaPlayer player;
    QCOMPARE(playError(player), QStringLiteral("No MCI device open"));

    player.setFileName(m_halfSecond);
    player.open();
    player.close();
    QCOMPARE(playError(player), QStringLiteral("No MCI device open"));

    // A failed open has already closed the earlier device.
    player.open();
    player.setFileName(path(QStringLiteral("missing.wav")));
    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, player.open());
    QCOMPARE(playError(player), QStringLiteral("No MCI device open"));
    QVERIFY(!player.isPlaying());
}

void TestMediaPlayer::rewindsAtTheEndAndGoesOnWhilePlaying()
{
    MediaPlayer player;
    player.setFileName(m_oneSecond);
    player.open();
    player.play();
    // A fifth of 16000 frames is 3200, or 0.2 s. Being past that makes a restart visible, as the
    // position would drop below `before`, and still leaves most of the second for the next play
    // call.
    QTRY_VERIFY(player.position() > player.length() / 5);

    // A second play while the sound goes on neither restarts nor stops it.
    const qint64 before = player.position();
    player.play();
    QVERIFY(player.isPlaying());
    QVERIFY(player.position() >= before);
    // A further 1600 frames show that the position really moves on; the two checks above would
    // also pass for a sound frozen in place.
    QTRY_VERIFY(player.position() > before + player.length() / 10);
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
    QCOMPARE(player.position(), player.length());

    // At the end, play starts again from the beginning.
    m_recorder.clear();
    player.play();
    QVERIFY(player.isPlaying());
    // The position stood at the length a moment ago, so a value under 3200 frames can only come
    // from a rewind.
    QVERIFY(player.position() < player.length() / 5);
    QTRY_VERIFY(m_recorder.recentPeak(100) > SinkRecorder::audiblePeak);
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
    QCOMPARE(player.position(), player.length());
}

enum class Ending
{
    Close,
    Destroy,
    OpenAnother
};

void TestMediaPlayer::stopsTheSound_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::newRow("close") << Ending::Close;
    QTest::newRow("destroy") << Ending::Destroy;
    QTest::newRow("open another file") << Ending::OpenAnother;
}

void TestMediaPlayer::stopsTheSound()
{
    QFETCH(Ending, ending);
    auto player = std::make_unique<MediaPlayer>();
    player->setFileName(m_fiveSeconds);
    player->open();
    m_recorder.clear();
    player->play();
    // The tone must be heard before it is ended, or the quiet measured afterwards would prove
    // nothing.
    QTRY_VERIFY(m_recorder.recentPeak(100) > SinkRecorder::audiblePeak);

    switch (ending) {
    case Ending::Close:
        player->close();
        QVERIFY(!player->isOpen());
        QCOMPARE(player->length(), 0);
        break;
    case Ending::Destroy:
        // Leaves the pointer null, which is why the isPlaying() check after the switch is guarded.
        player.reset();
        break;
    case Ending::OpenAnother:
        player->setFileName(m_halfSecond);
        // No close() comes first: opening another file has to end the running sound by itself, and
        // the new file then waits at its start without playing.
        player->open();
        QVERIFY(player->isOpen());
        QCOMPARE(player->position(), 0);
        QCOMPARE(player->length(), 8000);
        break;
    }
    if (player)
        QVERIFY(!player->isPlaying());
    // The tone had seconds to go: a monitor that stays quiet proves it stopped.
    m_recorder.clear();
    const int quietMs = 300;
    // More than a second of new samples must come in before the quiet counts, so it is judged on
    // sound recorded after the ending. The limit of 3 s is shorter than the five-second tone.
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.sampleCount() > SinkRecorder::samplesPerSecond &&
                                 m_recorder.recentPeak(quietMs) < SinkRecorder::quietPeak,
                             3000);
}

void TestMediaPlayer::refusesBadFiles_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expectedText");

    const QString fifo = path(QStringLiteral("fifo.wav"));
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here. The player has to see the file's type before it opens it in that way.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.wav")));
    const QByteArray good = wavBytes({});
    QVERIFY(writeFile(path(QStringLiteral("empty.wav")), {}));
    QVERIFY(writeFile(path(QStringLiteral("text.wav")), "Tämä ei ole ääntä.\n"));
    QVERIFY(writeFile(path(QStringLiteral("truncated.wav")), good.left(30)));
    // A header that promises 4 GB of samples and has none.
    QVERIFY(writeFile(path(QStringLiteral("huge.wav")), wavBytes({}, 0xfffffff0).left(44)));

    // The expected texts are fragments looked for inside the message, so rewording a message means
    // changing its row here too.
    QTest::newRow("no name") << QString() << "nimi puuttuu";
    QTest::newRow("missing") << path(QStringLiteral("missing.wav")) << "ei löydy";
    QTest::newRow("empty, 0 bytes") << path(QStringLiteral("empty.wav")) << "on tyhjä";
    QTest::newRow("directory") << path(QStringLiteral("folder.wav")) << "on kansio";
    QTest::newRow("FIFO, must not block") << fifo << "ei ole tavallinen tiedosto";
    QTest::newRow("device /dev/zero") << "/dev/zero"
                                      << "ei ole tavallinen tiedosto";
    QTest::newRow("text named .wav") << path(QStringLiteral("text.wav")) << "Format not recognised";
    QTest::newRow("truncated header") << path(QStringLiteral("truncated.wav")) << "";
    QTest::newRow("huge declared size") << path(QStringLiteral("huge.wav")) << "ei ole ääntä";
}

void TestMediaPlayer::refusesBadFiles()
{
    QFETCH(QString, fileName);
    QFETCH(QString, expectedText);
    MediaPlayer player;
    player.setFileName(m_halfSecond);
    // Starting from an open player shows that a refused file also ends the earlier one: the length
    // must drop from 8000 to 0 while the refused name stays set.
    player.open();

    player.setFileName(fileName);
    QElapsedTimer clock;
    clock.start();
    QString text;
    try {
        player.open();
    } catch (const EMCIDeviceError& e) {
        text = QString::fromStdString(e.message());
    }
    QVERIFY2(clock.elapsed() < 2000, "open must not wait on the file");
    QVERIFY2(!text.isEmpty(), "open must fail with a text");
    QVERIFY2(text.contains(expectedText), qPrintable(text));
    QVERIFY(!player.isOpen());
    QCOMPARE(player.length(), 0);
    QCOMPARE(player.fileName(), fileName);
}

void TestMediaPlayer::lengthComesFromTheSamplesNotTheHeader()
{
    // Claims 4 GB but holds half a second: playable, as long as it really is.
    const QString file = path(QStringLiteral("overstated.wav"));
    // The header claims 4294967280 bytes, over two thousand million 16-bit frames, while 16000
    // bytes follow. The length must therefore be 8000.
    QVERIFY(writeFile(file, wavBytes({}, 0xfffffff0)));
    MediaPlayer player;
    player.setFileName(file);
    player.open();
    QCOMPARE(player.length(), 8000);
    playToTheEnd(player);
    QVERIFY(m_recorder.peak() > SinkRecorder::audiblePeak);
}

void TestMediaPlayer::convertsToTheSinkFormat_data()
{
    QTest::addColumn<int>("fileRate");
    QTest::addColumn<int>("fileChannels");
    QTest::addColumn<int>("sinkRate");
    QTest::addColumn<int>("sinkChannels");
    QTest::addColumn<QAudioFormat::SampleFormat>("sampleFormat");
    QTest::addColumn<double>("expected"); // every sample, on the -1…1 scale

    // Left channel 0.5, right 0.25: a mix-down gives their mean.
    QTest::newRow("stereo 48 kHz to mono 24 kHz int16")
        << 48000 << 2 << 24000 << 1 << QAudioFormat::Int16 << 0.375;
    QTest::newRow("mono 8 kHz to stereo 44.1 kHz float")
        << 8000 << 1 << 44100 << 2 << QAudioFormat::Float << 0.5;
    // The 0.0 is no level but a mark that the channels pass through unmixed; the test then expects
    // 0.5 on the left and 0.25 on the right.
    QTest::newRow("stereo 11025 Hz as it is, 8-bit")
        << 11025 << 2 << 11025 << 2 << QAudioFormat::UInt8 << 0.0;
}

void TestMediaPlayer::convertsToTheSinkFormat()
{
    QFETCH(int, fileRate);
    QFETCH(int, fileChannels);
    QFETCH(int, sinkRate);
    QFETCH(int, sinkChannels);
    QFETCH(QAudioFormat::SampleFormat, sampleFormat);
    QFETCH(double, expected);

    Wav wav{.rate = fileRate, .channels = fileChannels, .seconds = 0.25};
    // A constant level per channel has no waveform to shift or smooth, so after any rate
    // conversion every sample can be held against one number.
    wav.signal = [](int channel, double) { return channel == 0 ? 0.5 : 0.25; };
    naksuri::SoundFile file(writeWav(QStringLiteral("level.wav"), wav));
    QAudioFormat format;
    format.setSampleRate(sinkRate);
    format.setChannelCount(sinkChannels);
    format.setSampleFormat(sampleFormat);
    naksuri::PcmStream stream(file, 0, format);
    QVERIFY(stream.open(QIODevice::ReadOnly));

    // The sink sizes its pre-buffer from this: it must never promise too much.
    const qint64 promised = stream.bytesAvailable();
    QByteArray all;
    while (!stream.atEnd()) {
        const QByteArray piece = stream.read(1000);
        QVERIFY(!piece.isEmpty());
        all += piece;
    }
    // The promise may fall short by up to two frames but may not exceed what the stream gives.
    QVERIFY2(promised <= all.size() && promised >= all.size() - 2 * format.bytesPerFrame(),
             qPrintable(QStringLiteral("%1 promised, %2 given").arg(promised).arg(all.size())));
    const qint64 frames = all.size() / format.bytesPerFrame();
    // A quarter of a second at the sink's rate, so 6000 frames at 24000 Hz. At 11025 Hz the
    // division drops a fraction and gives 2756, which the two frames of tolerance easily cover.
    QVERIFY2(std::abs(frames - sinkRate / 4) <= 2, qPrintable(QString::number(frames)));

    for (qint64 i = 0; i < frames * sinkChannels; ++i) {
        // `i` counts single samples, not frames. Channels are interleaved, so in stereo sample 5
        // belongs to channel 1 of frame 2.
        const char* at = all.constData() + i * format.bytesPerSample();
        const float value = format.normalizedSampleValue(at);
        const int channel = int(i % sinkChannels);
        // As it is, each channel keeps its own level.
        const double want = expected != 0 ? expected : (channel == 0 ? 0.5 : 0.25);
        // The tolerance is about two and a half of those steps, enough for rounding yet far below
        // the 0.125 between the mean and either channel's own level.
        if (std::abs(value - want) > 0.02) // 8-bit steps are 1/127
            QFAIL(qPrintable(QStringLiteral("sample %1 is %2").arg(i).arg(value)));
    }
}

void TestMediaPlayer::sinkGetsOnlyFormatsItPlays_data()
{
    QTest::addColumn<int>("fileRate");
    QTest::addColumn<int>("fileChannels");
    // True demands the file's own rate unchanged. False demands only a rate within the sink's
    // limits, whichever one is chosen.
    QTest::addColumn<bool>("keepsRate");

    QTest::newRow("lowest accepted rate, 1000 Hz") << 1000 << 1 << false;
    QTest::newRow("5512 Hz") << 5512 << 2 << false;
    QTest::newRow("8000 Hz") << 8000 << 1 << true;
    QTest::newRow("44100 Hz stereo") << 44100 << 2 << true;
    QTest::newRow("192000 Hz") << 192000 << 1 << true;
    QTest::newRow("384000 Hz") << 384000 << 2 << false;
    QTest::newRow("highest accepted rate, 768000 Hz") << 768000 << 1 << false;
    QTest::newRow("5.1 channels") << 48000 << 6 << true;
    QTest::newRow("255 channels") << 16000 << 255 << true;
    // Beyond what a file may have: the choice must still be a playable one.
    QTest::newRow("1 Hz") << 1 << 1 << false;
    // The highest whole rate at which 20 ms holds no complete frame: 49 × 0.02 is 0.98, which
    // rounds down to 0. At 8000 Hz the same period holds 160.
    QTest::newRow("49 Hz") << 49 << 1 << false;
    QTest::newRow("largest int rate") << 2147483647 << 1 << false;
}

void TestMediaPlayer::sinkGetsOnlyFormatsItPlays()
{
    QFETCH(int, fileRate);
    QFETCH(int, fileChannels);
    QFETCH(bool, keepsRate);

    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QVERIFY(!device.isNull()); // the test desktop's null sink
    // The null device covers the case of no output at all. The choice must be valid even then, but
    // only a real device can be asked whether it supports the format.
    for (const QAudioDevice& target : {device, QAudioDevice()}) {
        const QAudioFormat format = naksuri::sinkFormat(target, fileRate, fileChannels);
        QVERIFY(format.isValid());
        QVERIFY2(format.sampleRate() >= naksuri::minSinkRate &&
                     format.sampleRate() <= naksuri::maxSinkRate,
                 qPrintable(QString::number(format.sampleRate())));
        if (keepsRate)
            QCOMPARE(format.sampleRate(), fileRate);
        // Files with 6 or 255 channels must be brought down to stereo or mono.
        QVERIFY(format.channelCount() >= 1 && format.channelCount() <= 2);
        // Qt's PulseAudio output works in periods of 20 ms: never one without frames.
        QVERIFY(format.framesForDuration(20'000) > 0);
        if (!target.isNull())
            QVERIFY(target.isFormatSupported(format));
    }
}

// Runs program (a copy of this test) as a child that opens the half-second sound and tries to
// play it; the child fails unless play said at once why it cannot start and left the file open.
// Returns what play said.
QString TestMediaPlayer::playInChild(const QString& program, QProcessEnvironment env)
{
    QProcess child;
    env.insert(QString::fromLatin1(childVariable), m_halfSecond);
    child.setProcessEnvironment(env);
    child.start(program, {});
    // A child that has not finished by now is killed when `child` goes out of scope. The same text
    // comes back if the program could not be started, since the wait is false then too.
    if (!child.waitForFinished(20000))
        return QStringLiteral("(play hung)");
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    // The bracketed marks match none of the beginnings the callers look for, so their check fails
    // and prints what the child wrote on both channels.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QStringLiteral("(child failed) ") + output +
               QString::fromLocal8Bit(child.readAllStandardError());
    return output;
}

void TestMediaPlayer::playWithoutSoundServerThrows()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces whatever server the session names with a path in the temporary folder that nothing
    // creates.
    env.insert(QStringLiteral("PULSE_SERVER"), path(QStringLiteral("no-such-server")));
    const QString said = playInChild(QCoreApplication::applicationFilePath(), env);
    QVERIFY2(said.startsWith(QStringLiteral("Hälytysääntä ei voi soittaa: ")), qPrintable(said));
}

// The player comes in a library of its own, loaded with the first play. A program installed
// without it still opens sounds, and the play says what is missing.
void TestMediaPlayer::playWithoutThePlayerLibraryThrows()
{
    // A copy of this test with only the sound file library where the program looks for both.
    const QString bin = QCoreApplication::applicationDirPath();
    // The search goes through subfolders because the library need not lie directly in lib; the
    // first match is taken.
    QDirIterator found(bin + QStringLiteral("/../lib"), {QStringLiteral("libnaksuri-soundfile.so")},
                       QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(found.hasNext());
    const QString library = found.next();
    const QString copyBin = path(QStringLiteral("installed/bin"));
    // Keeps the library's place relative to the program, as that is how the copy will look for it:
    // bin beside lib/x becomes installed/bin beside installed/lib/x.
    const QString copyLibrary =
        QDir::cleanPath(copyBin + QLatin1Char('/') + QDir(bin).relativeFilePath(library));
    QVERIFY(QDir().mkpath(copyBin));
    QVERIFY(QDir().mkpath(QFileInfo(copyLibrary).absolutePath()));
    QVERIFY(QFile::copy(library, copyLibrary));
    const QString copy = copyBin + QStringLiteral("/tst_mediaplayer");
    // QFile::copy() carries the permissions over, so the copy can be run.
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));

    // The environment stays as it is, sound server included, so the absent player library is what
    // stops this play.
    const QString said = playInChild(copy, QProcessEnvironment::systemEnvironment());
    QVERIFY2(said.startsWith(QStringLiteral("Äänimoduulia ei voi ladata: ")) &&
                 said.contains(QStringLiteral("libnaksuri-sound.so")),
             qPrintable(said));
}

int main(int argc, char** argv)
{
    // Decided before anything else is built: the child's path makes its own application object,
    // and a process may have only one at a time. QTEST_MAIN would leave no room for this choice.
    if (qEnvironmentVariableIsSet(childVariable))
        return playWithoutSoundServer(argc, argv);
    QCoreApplication app(argc, argv);
    TestMediaPlayer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mediaplayer.moc"
