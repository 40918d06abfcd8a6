// SPDX-License-Identifier: MIT
// The alarm as the desktop's speakers get it: the sound player plays through
// the test desktop's null sink, whose monitor is recorded, so a test hears
// what was played, on which side, and when it stopped.
#include "TestSounds.h"
#include "sound/SoundPlayer.h"
#include "tests/support/SinkRecorder.h"
#include "tests/support/TestWav.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <cmath>
#include <memory>
#include <numbers>
#include <sndfile.h>
#include <unistd.h>

using naksuri::SoundPlayer;
using testsounds::TempDir;

namespace {

struct Wav
{
    int rate = 16000;
    int channels = 1;
    int bits = 16; // 8, 16, 24 integer or 32 float
    double seconds = 0.5;
    int toneChannel = -1;    // the one channel that holds the tone; -1 for all of them
    quint32 channelMask = 0; // the WAV's speaker mask; 0 says nothing
    int sndfileFormat = 0;   // written by libsndfile in this SF_FORMAT_* instead
};

// Writes a 440 Hz tone at half scale, in a WAV file of our own bytes or a
// format of libsndfile's own (FLAC, Ogg, GSM in WAV).
std::string writeSound(const std::string& fileName, const Wav& wav)
{
    const auto signal = [wav](int channel, std::int64_t frame) {
        if (wav.toneChannel >= 0 && channel != wav.toneChannel)
            return 0.0;
        return 0.5 * std::sin(2 * std::numbers::pi * 440 * double(frame) / wav.rate);
    };
    if (wav.sndfileFormat) {
        testsounds::write(fileName, {.rate = wav.rate,
                                     .channels = wav.channels,
                                     .seconds = wav.seconds,
                                     .format = wav.sndfileFormat,
                                     .signal = signal});
        return fileName;
    }
    const TestWav::Format format{.rate = quint32(wav.rate),
                                 .channels = quint16(wav.channels),
                                 .bits = quint16(wav.bits),
                                 .isFloat = wav.bits == 32,
                                 .channelMask = wav.channelMask};
    const QByteArray bytes = TestWav::wav(format, std::lround(wav.seconds * wav.rate), signal);
    testsounds::writeBytes(fileName, bytes.toStdString());
    return fileName;
}

bool setSinkMuted(bool muted)
{
    return QProcess::execute(QStringLiteral("pactl"),
                             {QStringLiteral("set-sink-mute"), QStringLiteral("null"),
                              muted ? QStringLiteral("1") : QStringLiteral("0")}) == 0;
}

} // namespace

Q_DECLARE_METATYPE(Wav)

class tst_SoundPlayer : public QObject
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
    void rewindsAtTheEndAndGoesOnWhilePlaying();
    void stopsTheSound_data();
    void stopsTheSound();
    void lengthComesFromTheSamplesNotTheHeader();
    void mixersListItAsTheProgramsAlarm();

private:
    // Plays an opened file to its end while recording the sink.
    void playToTheEnd(SoundPlayer& player);

    TempDir m_dir;
    SinkRecorder m_recorder;
    std::string m_halfSecond;
    std::string m_oneSecond;
    std::string m_fiveSeconds;
};

void tst_SoundPlayer::initTestCase()
{
    QVERIFY2(m_recorder.start(), qPrintable(m_recorder.errorText()));
    m_halfSecond = writeSound(m_dir.file("half.wav"), {});
    m_oneSecond = writeSound(m_dir.file("one.wav"), {.seconds = 1});
    m_fiveSeconds = writeSound(m_dir.file("five.wav"), {.rate = 8000, .seconds = 5});
}

void tst_SoundPlayer::cleanup()
{
    setSinkMuted(false);
}

void tst_SoundPlayer::playToTheEnd(SoundPlayer& player)
{
    m_recorder.clear();
    player.play();
    QVERIFY(player.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
    QCOMPARE(QString::fromStdString(player.lastError()), QString());
    QCOMPARE(player.position(), player.length());
    // What the sink played last reaches the monitor a moment later.
    const qint64 recorded = m_recorder.sampleCount();
    QTRY_VERIFY(m_recorder.sampleCount() > recorded + SinkRecorder::samplesPerSecond / 10);
}

void tst_SoundPlayer::playsTheWholeSoundAudibly_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::newRow("16-bit mono 44100 Hz") << 44100 << 1 << 16;
    QTest::newRow("8-bit mono 8000 Hz") << 8000 << 1 << 8;
    QTest::newRow("24-bit stereo 48000 Hz") << 48000 << 2 << 24;
    QTest::newRow("float stereo 22050 Hz") << 22050 << 2 << 32;
}

void tst_SoundPlayer::playsTheWholeSoundAudibly()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    SoundPlayer player;
    player.open(writeSound(m_dir.file("tone.wav"),
                           {.rate = rate, .channels = channels, .bits = bits, .seconds = 0.5}));
    QCOMPARE(player.length(), std::int64_t(rate / 2));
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

void tst_SoundPlayer::mutedSinkRecordsSilence()
{
    // The same recording as above must be able to hear nothing.
    QVERIFY(setSinkMuted(true));
    SoundPlayer player;
    player.open(m_halfSecond);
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
void tst_SoundPlayer::everyChannelIsHeardWhereItBelongs_data()
{
    QTest::addColumn<Wav>("wav");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");

    constexpr quint32 mask51 = 0x3f;  // front left, right, centre, LFE, rear left, right
    constexpr quint32 mask40 = 0x107; // front left, right, centre, rear centre
    constexpr quint32 mask71 = 0x63f; // 5.1 and side left, right
    const int flac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    const int vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    QTest::newRow("mono: on both sides") << Wav{.channels = 1, .toneChannel = 0} << true << true;
    QTest::newRow("stereo right: on the right")
        << Wav{.channels = 2, .toneChannel = 1, .channelMask = 0x3} << false << true;
    QTest::newRow("5.1 centre only: on both sides")
        << Wav{.channels = 6, .toneChannel = 2, .channelMask = mask51} << true << true;
    QTest::newRow("5.1 rear left only: on the left")
        << Wav{.channels = 6, .toneChannel = 4, .channelMask = mask51} << true << false;
    QTest::newRow("5.1 without a mask, centre only: on both sides")
        << Wav{.channels = 6, .toneChannel = 2} << true << true;
    QTest::newRow("4.0 rear centre only: on both sides")
        << Wav{.channels = 4, .toneChannel = 3, .channelMask = mask40} << true << true;
    QTest::newRow("7.1 side right only: on the right")
        << Wav{.channels = 8, .toneChannel = 7, .channelMask = mask71} << false << true;
    QTest::newRow("7.1 side left only: on the left")
        << Wav{.channels = 8, .toneChannel = 6, .channelMask = mask71} << true << false;
    QTest::newRow("FLAC 5.1 centre only: on both sides")
        << Wav{.rate = 48000, .channels = 6, .toneChannel = 2, .sndfileFormat = flac} << true
        << true;
    // Ogg orders its channels front left, centre, right, ...
    QTest::newRow("Ogg Vorbis 5.1 centre only: on both sides")
        << Wav{.rate = 48000, .channels = 6, .toneChannel = 1, .sndfileFormat = vorbis} << true
        << true;
    QTest::newRow("Ogg Vorbis 5.1 front right only: on the right")
        << Wav{.rate = 48000, .channels = 6, .toneChannel = 2, .sndfileFormat = vorbis} << false
        << true;
}

void tst_SoundPlayer::everyChannelIsHeardWhereItBelongs()
{
    QFETCH(Wav, wav);
    QFETCH(bool, left);
    QFETCH(bool, right);
    SoundPlayer player;
    player.open(writeSound(m_dir.file("surround"), wav));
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
// alarm is heard whole, also once its name is gone.
void tst_SoundPlayer::fileThatOnlyDecodesForwardPlaysEveryAlarm()
{
    const std::string gsm = writeSound(
        m_dir.file("phone.wav"),
        {.rate = 8000, .seconds = 0.5, .sndfileFormat = SF_FORMAT_WAV | SF_FORMAT_GSM610});
    SoundPlayer player;
    player.open(gsm);
    for (int alarm = 0; alarm < 2; ++alarm) {
        playToTheEnd(player);
        QVERIFY2(m_recorder.loudSamples() > SinkRecorder::samplesPerSecond * 4 / 10,
                 qPrintable(QStringLiteral("alarm %1: %2 loud samples")
                                .arg(alarm)
                                .arg(m_recorder.loudSamples())));
        if (alarm == 0)
            QCOMPARE(::unlink(gsm.c_str()), 0);
    }
}

void tst_SoundPlayer::rewindsAtTheEndAndGoesOnWhilePlaying()
{
    SoundPlayer player;
    player.open(m_oneSecond);
    player.play();
    QTRY_VERIFY(player.position() > player.length() / 5);

    // A second play while the sound goes on neither restarts nor stops it.
    const std::int64_t before = player.position();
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

void tst_SoundPlayer::stopsTheSound_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::newRow("close") << Ending::Close;
    QTest::newRow("destroy") << Ending::Destroy;
    QTest::newRow("open another file") << Ending::OpenAnother;
}

void tst_SoundPlayer::stopsTheSound()
{
    QFETCH(Ending, ending);
    auto player = std::make_unique<SoundPlayer>();
    player->open(m_fiveSeconds);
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
        player->open(m_halfSecond);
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

void tst_SoundPlayer::lengthComesFromTheSamplesNotTheHeader()
{
    // Claims 4 GB but holds half a second: playable, as long as it really is.
    const std::string file = m_dir.file("overstated.wav");
    testsounds::writeBytes(file, TestWav::wav({}, 8000, {}, 0xfffffff0).toStdString());
    SoundPlayer player;
    player.open(file);
    QCOMPARE(player.length(), 8000);
    playToTheEnd(player);
    QVERIFY(m_recorder.peak() > SinkRecorder::audiblePeak);
}

// Volume controls list the alarm under the program's name and icon, as an alarm.
void tst_SoundPlayer::mixersListItAsTheProgramsAlarm()
{
    SoundPlayer player;
    player.open(m_fiveSeconds);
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tst_SoundPlayer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_soundplayer.moc"
