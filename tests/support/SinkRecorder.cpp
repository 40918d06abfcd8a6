// SPDX-License-Identifier: MIT
#include "SinkRecorder.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

SinkRecorder::SinkRecorder(QObject* parent) : QObject(parent)
{
    connect(&m_parec, &QProcess::readyReadStandardOutput, this, [this] { takeRecorded(); });
}

SinkRecorder::~SinkRecorder()
{
    stop();
}

bool SinkRecorder::start()
{
    // A short latency makes the monitor's samples arrive while the test waits for them. Both
    // channels: a mono recording on PipeWire sums them, and a loud sound clips.
    m_parec.start(QStringLiteral("parec"),
                  {QStringLiteral("-d"), QStringLiteral("null.monitor"),
                   QStringLiteral("--format=s16le"), QStringLiteral("--channels=2"),
                   QStringLiteral("--rate=%1").arg(samplesPerSecond), QStringLiteral("--raw"),
                   QStringLiteral("--latency-msec=20")});
    if (!m_parec.waitForStarted(5000)) {
        m_error = m_parec.errorString();
        return false;
    }
    // parec exits at once when there is no sound server or no such sink.
    if (m_parec.waitForFinished(300)) {
        m_error = QString::fromLocal8Bit(m_parec.readAllStandardError());
        return false;
    }
    return true;
}

void SinkRecorder::stop()
{
    if (m_parec.state() == QProcess::NotRunning)
        return;
    m_parec.terminate();
    if (!m_parec.waitForFinished(2000)) {
        m_parec.kill();
        m_parec.waitForFinished(2000);
    }
}

void SinkRecorder::takeRecorded()
{
    m_pending += m_parec.readAllStandardOutput();
    // Each stereo frame becomes one sample: the louder of its two.
    constexpr qsizetype frameBytes = 4;
    const qsizetype frames = m_pending.size() / frameBytes;
    const qsizetype start = m_data.size();
    m_data.resize(start + frames * 2);
    for (qsizetype i = 0; i < frames; ++i) {
        qint16 left = 0;
        qint16 right = 0;
        std::memcpy(&left, m_pending.constData() + i * frameBytes, 2);
        std::memcpy(&right, m_pending.constData() + i * frameBytes + 2, 2);
        m_leftPeak = std::max(m_leftPeak, std::abs(int(left)));
        m_rightPeak = std::max(m_rightPeak, std::abs(int(right)));
        const qint16 louder = std::abs(int(left)) >= std::abs(int(right)) ? left : right;
        std::memcpy(m_data.data() + start + i * 2, &louder, 2);
    }
    // A partial frame stays: the rest of it comes with the next read.
    m_pending.remove(0, frames * frameBytes);
}

void SinkRecorder::clear()
{
    takeRecorded();
    m_data.clear();
    m_leftPeak = 0;
    m_rightPeak = 0;
}

qint64 SinkRecorder::sampleCount() const
{
    return m_data.size() / 2;
}

const qint16* SinkRecorder::samples() const
{
    return reinterpret_cast<const qint16*>(m_data.constData());
}

int SinkRecorder::peakOf(qint64 firstSample) const
{
    int peak = 0;
    for (qint64 i = std::max<qint64>(0, firstSample); i < sampleCount(); ++i)
        peak = std::max(peak, std::abs(int(samples()[i])));
    return peak;
}

double SinkRecorder::rms() const
{
    if (sampleCount() == 0)
        return 0;
    double sum = 0;
    for (qint64 i = 0; i < sampleCount(); ++i)
        sum += double(samples()[i]) * double(samples()[i]);
    return std::sqrt(sum / double(sampleCount()));
}

qint64 SinkRecorder::loudSamples() const
{
    const int threshold = audiblePeak / 4;
    return std::count_if(samples(), samples() + sampleCount(),
                         [threshold](qint16 s) { return std::abs(int(s)) >= threshold; });
}

bool SinkRecorder::quietFor(int ms)
{
    clear();
    const qint64 window = qint64(ms) * samplesPerSecond / 1000;
    // The monitor's samples arrive late on a busy machine; the wait is for them.
    const bool decided =
        QTest::qWaitFor([&] { return sampleCount() >= window || peak() >= quietPeak; }, ms + 5000);
    return decided && sampleCount() >= window && peak() < quietPeak;
}

bool SinkRecorder::stopsThenQuietFor(int ms)
{
    clear();
    constexpr int tailMs = 50;
    const bool stopped = QTest::qWaitFor(
        [&] {
            return sampleCount() >= qint64(tailMs) * samplesPerSecond / 1000 &&
                   recentPeak(tailMs) < quietPeak;
        },
        3000);
    return stopped && quietFor(ms);
}
