// SPDX-License-Identifier: MIT
#include "SinkRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

SinkRecorder::SinkRecorder(QObject* parent) : QObject(parent)
{
    connect(&m_parec, &QProcess::readyReadStandardOutput, this,
            [this] { m_data += m_parec.readAllStandardOutput(); });
}

SinkRecorder::~SinkRecorder()
{
    stop();
}

bool SinkRecorder::start()
{
    // A short latency makes the monitor's samples arrive while the test waits for them.
    m_parec.start(QStringLiteral("parec"),
                  {QStringLiteral("-d"), QStringLiteral("null.monitor"),
                   QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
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

void SinkRecorder::clear()
{
    m_data += m_parec.readAllStandardOutput();
    // Keep an odd trailing byte: it is the first half of the next sample.
    m_data.remove(0, m_data.size() - m_data.size() % 2);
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
