// SPDX-License-Identifier: MIT
// The stream the audio sink pulls from, read to its end in the sink's own way: every read before
// the end gives bytes. A read of nothing tells the sink that the sound is over, so one that comes
// early cuts the sound's tail.
#include "PcmStream.h"
#include "SoundFile.h"
#include "TestWav.h"

#include <QTemporaryDir>
#include <QTest>

class TestPcmStream : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void everyReadBeforeTheEndGivesBytes_data()
    {
        QTest::addColumn<int>("fileRate");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("sinkRate");
        QTest::addColumn<int>("readSize");

        // Found by fuzzing with a 1 Hz file: the last chunk's refill dropped the frames already
        // passed, and the read went on with the position from before the drop. Files now have
        // 1000 Hz at least; this is the steepest conversion one can still need.
        QTest::newRow("1 kHz to 192 kHz, 4096-byte reads") << 1000 << 17 << 192000 << 4096;
        QTest::newRow("8 kHz to 48 kHz, 4096-byte reads") << 8000 << 4000 << 48000 << 4096;
        QTest::newRow("8 kHz to 44.1 kHz, 1000-byte reads") << 8000 << 4000 << 44100 << 1000;
        QTest::newRow("22.05 kHz to 48 kHz, one frame a read") << 22050 << 3000 << 48000 << 8;
        QTest::newRow("48 kHz to 8 kHz, 4096-byte reads") << 48000 << 5000 << 8000 << 4096;
        QTest::newRow("same rate, 4096-byte reads") << 16000 << 5000 << 16000 << 4096;
    }
    void everyReadBeforeTheEndGivesBytes()
    {
        QFETCH(int, fileRate);
        QFETCH(int, frames);
        QFETCH(int, sinkRate);
        QFETCH(int, readSize);

        const QString name = m_dir.filePath(QStringLiteral("sound.wav"));
        // A 16-bit mono square wave at half scale.
        QVERIFY(writeFile(name, TestWav::wav({.rate = quint32(fileRate)}, frames,
                                             [](int, qint64 f) { return f % 2 ? 0.5 : -0.5; })));

        naksuri::SoundFile file(name);
        QAudioFormat format;
        format.setSampleRate(sinkRate);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Float);
        naksuri::PcmStream stream(file, 0, format);
        QVERIFY(stream.open(QIODevice::ReadOnly));

        QByteArray buffer(readSize, Qt::Uninitialized);
        qint64 total = 0;
        for (;;) {
            const qint64 got = stream.read(buffer.data(), readSize);
            QVERIFY(got >= 0);
            if (got == 0)
                break;
            total += got;
        }
        QVERIFY2(stream.atEnd(),
                 qPrintable(QStringLiteral("nothing read after %1 of about %2 frames")
                                .arg(total / format.bytesPerFrame())
                                .arg(qint64(frames) * sinkRate / fileRate)));
        QCOMPARE(total % format.bytesPerFrame(), 0);
        // The whole sound: every file frame's share of output frames, give or take the last.
        const qint64 expected = qint64(frames) * sinkRate / fileRate;
        QVERIFY(std::abs(total / format.bytesPerFrame() - expected) <=
                qint64(sinkRate / fileRate) + 1);
    }
};

QTEST_GUILESS_MAIN(TestPcmStream)
#include "tst_pcmstream.moc"
