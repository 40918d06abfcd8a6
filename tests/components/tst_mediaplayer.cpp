// SPDX-License-Identifier: MIT
// The window's media player as an adapter: Qt file names in, the sound
// library's failures out as EMCIDeviceError or, for a play that waited, on the
// window's thread. What is heard is tested beside the sound library
// (tests/sound/tst_soundplayer.cpp).
#include "components/EMCIDeviceError.h"
#include "components/MediaPlayer.h"
#include "components/SoundDevice.h"
#include "tests/support/TestProbe.h"
#include "tests/support/TestWav.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using naksuri::TestProbe;

using naksuri::EMCIDeviceError;
using naksuri::MediaPlayer;

namespace {

// Whether the sound file library is mapped into this process.
bool soundLibraryLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libsndfile");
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

} // namespace

class tst_MediaPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void soundLibraryIsLoadedOnlyWhenASoundIsOpened();
    void opensNonAsciiNamesAsTheirBytes();
    void refusedFileClosesTheOldOneAndSaysWhy();
    void playWithNothingOpenThrows();
    void playWithoutSoundServerSaysWhyOnThisThread();

private:
    QTemporaryDir m_dir;
    QString m_tone; // half a second at 16000 Hz, under a name that is not ASCII
};

void tst_MediaPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_tone = m_dir.filePath(QStringLiteral("hälytys ääni.wav"));
    QVERIFY(writeFile(m_tone, TestWav::tone(16000, 0.5)));
}

// Start-up does not pay for the sound library and what it brings; the first
// choice of a sound does. Runs first: once loaded, the library stays.
void tst_MediaPlayer::soundLibraryIsLoadedOnlyWhenASoundIsOpened()
{
    MediaPlayer player;
    QCOMPARE(playError(player), QStringLiteral("No MCI device open"));
    player.close();
    QVERIFY(!TestProbe::sound(player).open);
    QVERIFY(!soundLibraryLoaded());
    player.setFileName(m_tone);
    player.open();
    QVERIFY(soundLibraryLoaded());
}

void tst_MediaPlayer::opensNonAsciiNamesAsTheirBytes()
{
    MediaPlayer player;
    player.setFileName(m_tone);
    player.open();
    QVERIFY(TestProbe::sound(player).open);
    QCOMPARE(TestProbe::sound(player).length, 8000);
}

// The sound library's own text reaches the error box as it is, name included;
// its table of refused files is tests/sound/SoundFileTest.cpp.
void tst_MediaPlayer::refusedFileClosesTheOldOneAndSaysWhy()
{
    MediaPlayer player;
    player.setFileName(m_tone);
    player.open();

    const QString missing = m_dir.filePath(QStringLiteral("ääni puuttuu.wav"));
    player.setFileName(missing);
    QString text;
    try {
        player.open();
    } catch (const EMCIDeviceError& e) {
        text = QString::fromStdString(e.message());
    }
    QVERIFY2(text.contains(QStringLiteral("\"%1\" ei löydy").arg(missing)), qPrintable(text));
    QVERIFY(!TestProbe::sound(player).open);
    QCOMPARE(TestProbe::sound(player).length, 0);
    QCOMPARE(player.fileName(), missing);
    QCOMPARE(playError(player), QStringLiteral("No MCI device open"));
    QVERIFY(!TestProbe::sound(player).playing);
}

void tst_MediaPlayer::playWithNothingOpenThrows()
{
    MediaPlayer player;
    QCOMPARE(playError(player), QStringLiteral("No MCI device open"));

    player.setFileName(m_tone);
    player.open();
    player.close();
    QCOMPARE(playError(player), QStringLiteral("No MCI device open"));
}

// No sound server at the alarm: play returns, and then says on this thread why
// it cannot start, in the words the error box shows; the file stays open for a
// later try.
void tst_MediaPlayer::playWithoutSoundServerSaysWhyOnThisThread()
{
    const QByteArray server = qgetenv("PULSE_SERVER");
    const auto restore = qScopeGuard([&] { qputenv("PULSE_SERVER", server); });
    qputenv("PULSE_SERVER", QFile::encodeName(m_dir.filePath(QStringLiteral("no-such-server"))));
    MediaPlayer player;
    player.setFileName(m_tone);
    player.open();
    QStringList said;
    player.play([&](const QString& text) {
        QCOMPARE(QThread::currentThread(), thread());
        said << text;
    });
    QTRY_COMPARE(said.size(), 1);
    QVERIFY2(said[0].startsWith(QStringLiteral("Hälytysääntä ei voi soittaa: ")),
             qPrintable(said[0]));
    QVERIFY(!TestProbe::sound(player).playing);
    QVERIFY(TestProbe::sound(player).open);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tst_MediaPlayer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mediaplayer.moc"
