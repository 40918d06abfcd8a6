// SPDX-License-Identifier: MIT
#include "EMCIDeviceError.h"
#include "MediaPlayer.h"
#include "SinkRecorder.h"
#include "TestWav.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <sndfile.h>
#include <sys/stat.h>
#include <vector>

using naksuri::EMCIDeviceError;
using naksuri::MediaPlayer;

namespace {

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
    quint32 channelMask = 0; // the WAV's speaker mask; 0 says nothing
    int sndfileFormat = 0;   // written by libsndfile in this SF_FORMAT_* instead
};

// The bytes of a RIFF WAVE file; declaredData overrides the data chunk's size field.
QByteArray wavBytes(const Wav& wav, qint64 declaredData = -1)
{
    const TestWav::Format format{.rate = quint32(wav.rate),
                                 .channels = quint16(wav.channels),
                                 .bits = quint16(wav.bits),
                                 .isFloat = wav.bits == 32,
                                 .channelMask = wav.channelMask};
    return TestWav::wav(
        format, std::lround(wav.seconds * wav.rate),
        [&wav](int channel, qint64 frame) { return wav.signal(channel, double(frame) / wav.rate); },
        declaredData);
}

// Writes a sound in a format of libsndfile's own (FLAC, Ogg, GSM in WAV).
bool writeWithLibsndfile(const QString& file, const Wav& wav)
{
    SF_INFO info{};
    info.samplerate = wav.rate;
    info.channels = wav.channels;
    info.format = wav.sndfileFormat;
    SNDFILE* out = sf_open(QFile::encodeName(file).constData(), SFM_WRITE, &info);
    if (!out)
        return false;
    const auto frames = std::lround(wav.seconds * wav.rate);
    std::vector<float> samples(std::size_t(frames * wav.channels));
    for (long f = 0; f < frames; ++f) {
        for (int c = 0; c < wav.channels; ++c)
            samples[std::size_t(f * wav.channels + c)] = float(wav.signal(c, double(f) / wav.rate));
    }
    const bool written = sf_writef_float(out, samples.data(), frames) == frames;
    sf_close(out);
    return written;
}

// A tone in one channel of a file, silence in the others.
Wav toneIn(int channel, Wav wav)
{
    wav.signal = [channel](int c, double t) {
        return c == channel ? 0.5 * std::sin(2 * std::numbers::pi * 440 * t) : 0.0;
    };
    return wav;
}

QString playError(MediaPlayer& player)
{
    try {
        player.play();
    } catch (const EMCIDeviceError& e) {
        return QString::fromStdString(e.message());
    }
    return {};
}

bool setSinkMuted(bool muted)
{
    return QProcess::execute(QStringLiteral("pactl"),
                             {QStringLiteral("set-sink-mute"), QStringLiteral("null"),
                              muted ? QStringLiteral("1") : QStringLiteral("0")}) == 0;
}

} // namespace

Q_DECLARE_METATYPE(Wav)

class tst_MediaPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void playsTheWholeSoundAudibly_data();
    void playsTheWholeSoundAudibly();
    void mutedSinkRecordsSilence();
    void everyChannelIsHeardWhereItBelongs_data();
    void everyChannelIsHeardWhereItBelongs();
    void fileThatOnlyDecodesForwardPlaysEveryAlarm();
    void playWithNothingOpenThrows();
    void rewindsAtTheEndAndGoesOnWhilePlaying();
    void stopsTheSound_data();
    void stopsTheSound();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void lengthComesFromTheSamplesNotTheHeader();
    void mixersListItAsTheProgramsAlarm();
    void playWithoutSoundServerSaysWhyLater();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString writeWav(const QString& name, const Wav& wav);
    // Plays an opened file to its end while recording the sink.
    void playToTheEnd(MediaPlayer& player);

    QTemporaryDir m_dir;
    SinkRecorder m_recorder;
    QString m_halfSecond;
    QString m_oneSecond;
    QString m_fiveSeconds;
};

QString tst_MediaPlayer::writeWav(const QString& name, const Wav& wav)
{
    const QString file = path(name);
    const bool written =
        wav.sndfileFormat ? writeWithLibsndfile(file, wav) : writeFile(file, wavBytes(wav));
    if (!written)
        qFatal("cannot write %s", qPrintable(file));
    return file;
}

void tst_MediaPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_recorder.start(), qPrintable(m_recorder.errorText()));
    m_halfSecond = writeWav(QStringLiteral("half.wav"), {});
    m_oneSecond = writeWav(QStringLiteral("one.wav"), {.seconds = 1});
    m_fiveSeconds = writeWav(QStringLiteral("five.wav"), {.rate = 8000, .seconds = 5});
}

void tst_MediaPlayer::cleanup()
{
    setSinkMuted(false);
}

void tst_MediaPlayer::playToTheEnd(MediaPlayer& player)
{
    m_recorder.clear();
    player.play();
    QVERIFY(player.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
    QCOMPARE(player.lastError(), QString());
    QCOMPARE(player.position(), player.length());
    // What the sink played last reaches the monitor a moment later.
    const qint64 recorded = m_recorder.sampleCount();
    QTRY_VERIFY(m_recorder.sampleCount() > recorded + SinkRecorder::samplesPerSecond / 10);
}

void tst_MediaPlayer::playsTheWholeSoundAudibly_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::newRow("16-bit mono 44100 Hz") << 44100 << 1 << 16;
    QTest::newRow("8-bit mono 8000 Hz") << 8000 << 1 << 8;
    QTest::newRow("24-bit stereo 48000 Hz") << 48000 << 2 << 24;
    QTest::newRow("float stereo 22050 Hz") << 22050 << 2 << 32;
}

void tst_MediaPlayer::playsTheWholeSoundAudibly()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    const Wav wav{.rate = rate, .channels = channels, .bits = bits, .seconds = 0.5};
    MediaPlayer player;
    player.setFileName(writeWav(QStringLiteral("tone.wav"), wav));
    player.open();
    QCOMPARE(player.length(), qint64(rate / 2));
    QCOMPARE(player.position(), 0);

    playToTheEnd(player);
    QVERIFY2(m_recorder.peak() > SinkRecorder::audiblePeak,
             qPrintable(QStringLiteral("peak %1").arg(m_recorder.peak())));
    // Stopping the sink as soon as it turns idle would cut the last ~100 ms.
    const qint64 toneSamples = SinkRecorder::samplesPerSecond / 2;
    QVERIFY2(m_recorder.loudSamples() > toneSamples * 9 / 10,
             qPrintable(QStringLiteral("%1 loud samples of %2")
                            .arg(m_recorder.loudSamples())
                            .arg(toneSamples)));
}

void tst_MediaPlayer::mutedSinkRecordsSilence()
{
    // The same recording as above must be able to hear nothing.
    QVERIFY(setSinkMuted(true));
    MediaPlayer player;
    player.setFileName(m_halfSecond);
    player.open();
    playToTheEnd(player);
    QVERIFY2(m_recorder.peak() < SinkRecorder::quietPeak,
             qPrintable(QStringLiteral("peak %1").arg(m_recorder.peak())));
    QCOMPARE(m_recorder.loudSamples(), 0);
}

// A sound in any channel of a surround file is heard, on the side where its
// speaker stands, as the server mixes the channels for its two: the file's own
// speaker mask places them, and a file without one is read in its container's
// usual order. Speech is often in the centre channel alone. How loud each
// channel comes out is the server's choice: PipeWire mixes the centre and the
// rear in 3 dB below the front, PulseAudio the rear 19 dB and the sides 25 dB
// below, as it does for every program.
void tst_MediaPlayer::everyChannelIsHeardWhereItBelongs_data()
{
    QTest::addColumn<Wav>("wav");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");

    constexpr quint32 mask51 = 0x3f;  // front left, right, centre, LFE, rear left, right
    constexpr quint32 mask40 = 0x107; // front left, right, centre, rear centre
    constexpr quint32 mask71 = 0x63f; // 5.1 and side left, right
    const int flac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    const int vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    QTest::newRow("mono: on both sides") << toneIn(0, {.channels = 1}) << true << true;
    QTest::newRow("stereo right: on the right")
        << toneIn(1, {.channels = 2, .channelMask = 0x3}) << false << true;
    QTest::newRow("5.1 centre only: on both sides")
        << toneIn(2, {.channels = 6, .channelMask = mask51}) << true << true;
    QTest::newRow("5.1 rear left only: on the left")
        << toneIn(4, {.channels = 6, .channelMask = mask51}) << true << false;
    QTest::newRow("5.1 without a mask, centre only: on both sides")
        << toneIn(2, {.channels = 6}) << true << true;
    QTest::newRow("4.0 rear centre only: on both sides")
        << toneIn(3, {.channels = 4, .channelMask = mask40}) << true << true;
    QTest::newRow("7.1 side right only: on the right")
        << toneIn(7, {.channels = 8, .channelMask = mask71}) << false << true;
    QTest::newRow("7.1 side left only: on the left")
        << toneIn(6, {.channels = 8, .channelMask = mask71}) << true << false;
    QTest::newRow("FLAC 5.1 centre only: on both sides")
        << toneIn(2, {.rate = 48000, .channels = 6, .sndfileFormat = flac}) << true << true;
    // Ogg orders its channels front left, centre, right, ...
    QTest::newRow("Ogg Vorbis 5.1 centre only: on both sides")
        << toneIn(1, {.rate = 48000, .channels = 6, .sndfileFormat = vorbis}) << true << true;
    QTest::newRow("Ogg Vorbis 5.1 front right only: on the right")
        << toneIn(2, {.rate = 48000, .channels = 6, .sndfileFormat = vorbis}) << false << true;
}

void tst_MediaPlayer::everyChannelIsHeardWhereItBelongs()
{
    QFETCH(Wav, wav);
    QFETCH(bool, left);
    QFETCH(bool, right);
    MediaPlayer player;
    player.setFileName(writeWav(QStringLiteral("surround"), wav));
    player.open();
    playToTheEnd(player);
    // Heard: well above silence; the other side silent, not merely quieter.
    const auto sounds = [](int peak, bool expected) {
        return expected ? peak > 2 * SinkRecorder::quietPeak : peak < SinkRecorder::quietPeak;
    };
    const QString peaks =
        QStringLiteral("left %1, right %2").arg(m_recorder.leftPeak()).arg(m_recorder.rightPeak());
    QVERIFY2(sounds(m_recorder.leftPeak(), left), qPrintable(peaks));
    QVERIFY2(sounds(m_recorder.rightPeak(), right), qPrintable(peaks));
}

// GSM 6.10 in WAV, as telephone systems record it, decodes only forward: each
// alarm plays it whole, also once its name is gone.
void tst_MediaPlayer::fileThatOnlyDecodesForwardPlaysEveryAlarm()
{
    const QString gsm =
        writeWav(QStringLiteral("phone.wav"),
                 {.rate = 8000, .seconds = 0.5, .sndfileFormat = SF_FORMAT_WAV | SF_FORMAT_GSM610});
    MediaPlayer player;
    player.setFileName(gsm);
    player.open();
    for (int alarm = 0; alarm < 2; ++alarm) {
        playToTheEnd(player);
        QVERIFY2(m_recorder.loudSamples() > SinkRecorder::samplesPerSecond * 4 / 10,
                 qPrintable(QStringLiteral("alarm %1: %2 loud samples")
                                .arg(alarm)
                                .arg(m_recorder.loudSamples())));
        if (alarm == 0)
            QVERIFY(QFile::remove(gsm));
    }
}

void tst_MediaPlayer::playWithNothingOpenThrows()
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

void tst_MediaPlayer::rewindsAtTheEndAndGoesOnWhilePlaying()
{
    MediaPlayer player;
    player.setFileName(m_oneSecond);
    player.open();
    player.play();
    QTRY_VERIFY(player.position() > player.length() / 5);

    // A second play while the sound goes on neither restarts nor stops it.
    const qint64 before = player.position();
    player.play();
    QVERIFY(player.isPlaying());
    QVERIFY(player.position() >= before);
    QTRY_VERIFY(player.position() > before + player.length() / 10);
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
    QCOMPARE(player.position(), player.length());

    // At the end, play starts again from the beginning.
    m_recorder.clear();
    player.play();
    QVERIFY(player.isPlaying());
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

void tst_MediaPlayer::stopsTheSound_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::newRow("close") << Ending::Close;
    QTest::newRow("destroy") << Ending::Destroy;
    QTest::newRow("open another file") << Ending::OpenAnother;
}

void tst_MediaPlayer::stopsTheSound()
{
    QFETCH(Ending, ending);
    auto player = std::make_unique<MediaPlayer>();
    player->setFileName(m_fiveSeconds);
    player->open();
    m_recorder.clear();
    player->play();
    QTRY_VERIFY(m_recorder.recentPeak(100) > SinkRecorder::audiblePeak);

    switch (ending) {
    case Ending::Close:
        player->close();
        QVERIFY(!player->isOpen());
        QCOMPARE(player->length(), 0);
        break;
    case Ending::Destroy:
        player.reset();
        break;
    case Ending::OpenAnother:
        player->setFileName(m_halfSecond);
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
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.sampleCount() > SinkRecorder::samplesPerSecond &&
                                 m_recorder.recentPeak(quietMs) < SinkRecorder::quietPeak,
                             3000);
}

void tst_MediaPlayer::refusesBadFiles_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expectedText");

    const QString fifo = path(QStringLiteral("fifo.wav"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.wav")));
    const QByteArray good = wavBytes({});
    QVERIFY(writeFile(path(QStringLiteral("empty.wav")), {}));
    QVERIFY(writeFile(path(QStringLiteral("text.wav")), "Tämä ei ole ääntä.\n"));
    QVERIFY(writeFile(path(QStringLiteral("truncated.wav")), good.left(30)));
    // A header that promises 4 GB of samples and has none.
    QVERIFY(writeFile(path(QStringLiteral("huge.wav")), wavBytes({}, 0xfffffff0).left(44)));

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

void tst_MediaPlayer::refusesBadFiles()
{
    QFETCH(QString, fileName);
    QFETCH(QString, expectedText);
    MediaPlayer player;
    player.setFileName(m_halfSecond);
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

void tst_MediaPlayer::lengthComesFromTheSamplesNotTheHeader()
{
    // Claims 4 GB but holds half a second: playable, as long as it really is.
    const QString file = path(QStringLiteral("overstated.wav"));
    QVERIFY(writeFile(file, wavBytes({}, 0xfffffff0)));
    MediaPlayer player;
    player.setFileName(file);
    player.open();
    QCOMPARE(player.length(), 8000);
    playToTheEnd(player);
    QVERIFY(m_recorder.peak() > SinkRecorder::audiblePeak);
}

// Volume controls list the alarm under the program's name and icon, as an alarm.
void tst_MediaPlayer::mixersListItAsTheProgramsAlarm()
{
    MediaPlayer player;
    player.setFileName(m_fiveSeconds);
    player.open();
    player.play();
    const auto streams = [] {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"),
                    {QStringLiteral("list"), QStringLiteral("sink-inputs")});
        pactl.waitForFinished(5000);
        return QString::fromUtf8(pactl.readAllStandardOutput());
    };
    QTRY_VERIFY(streams().contains(QStringLiteral("application.name = \"Naksuri\"")));
    const QString listed = streams();
    for (const char* property :
         {"application.icon_name = \"naksuri\"", "application.id = \"io.github.naksuri.Naksuri\"",
          "media.role = \"alarm\"", "media.name = \"Hälytysääni\""})
        QVERIFY2(listed.contains(QString::fromUtf8(property)), qPrintable(listed));
}

// No sound server at the alarm: play returns, and then says on this thread why
// it cannot start, in the words the error box shows; the file stays open for a
// later try.
void tst_MediaPlayer::playWithoutSoundServerSaysWhyLater()
{
    const QByteArray server = qgetenv("PULSE_SERVER");
    const auto restore = qScopeGuard([&] { qputenv("PULSE_SERVER", server); });
    qputenv("PULSE_SERVER", QFile::encodeName(path(QStringLiteral("no-such-server"))));
    MediaPlayer player;
    player.setFileName(m_halfSecond);
    player.open();
    QStringList said;
    player.play([&](const QString& text) {
        QCOMPARE(QThread::currentThread(), thread());
        said << text;
    });
    QTRY_COMPARE(said.size(), 1);
    QVERIFY2(said[0].startsWith(QStringLiteral("Hälytysääntä ei voi soittaa: ")),
             qPrintable(said[0]));
    QVERIFY(!player.isPlaying());
    QVERIFY(player.isOpen());
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tst_MediaPlayer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mediaplayer.moc"
