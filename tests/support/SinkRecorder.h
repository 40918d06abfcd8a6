// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>

// Records what the test desktop's null sink plays, from its monitor, so a test
// can tell real audible samples from silence. 8000 samples a second, 16 bit, each
// the louder of the sink's two channels.
class SinkRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr int samplesPerSecond = 8000;
    // Peaks above this are clearly a played sound; below quietPeak is silence.
    static constexpr int audiblePeak = 2000;
    static constexpr int quietPeak = 200;

    explicit SinkRecorder(QObject* parent = nullptr);
    ~SinkRecorder() override;

    // Starts recording; false (see errorText()) when the monitor cannot be read.
    bool start();
    void stop();
    QString errorText() const { return m_error; }

    // Forgets what was recorded so far.
    void clear();
    qint64 sampleCount() const;
    int peak() const { return peakOf(0); }
    // The peaks of the sink's left and right channel on their own.
    int leftPeak() const { return m_leftPeak; }
    int rightPeak() const { return m_rightPeak; }
    double rms() const;
    // The peak of the last ms milliseconds recorded.
    int recentPeak(int ms) const
    {
        return peakOf(sampleCount() - qint64(ms) * samplesPerSecond / 1000);
    }
    // How many recorded samples are at least audiblePeak / 4 loud.
    qint64 loudSamples() const;

    // Whether the sink plays nothing for the next ms milliseconds: every sample
    // of that time is quiet, not only its end, so a sound that starts late
    // within it counts as well. Forgets what was recorded before.
    bool quietFor(int ms);
    // Whether a sound that played stops: what the sound server already had may
    // still come out for a moment, then the sink is quiet for ms milliseconds.
    bool stopsThenQuietFor(int ms);

private:
    void takeRecorded();
    int peakOf(qint64 firstSample) const;
    const qint16* samples() const;

    QProcess m_parec;
    QByteArray m_pending; // as parec gives it: stereo frames
    QByteArray m_data;    // one sample a frame
    int m_leftPeak = 0;
    int m_rightPeak = 0;
    QString m_error;
};
