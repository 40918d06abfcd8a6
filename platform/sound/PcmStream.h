// SPDX-License-Identifier: MIT
#pragma once

#include <QAudioFormat>
#include <QIODevice>
#include <vector>

namespace naksuri {

class SoundFile;

// A read-only device that decodes a sound file from its current position on
// demand and hands out PCM in the audio sink's format. Only one small chunk of
// the file is held at a time. Channels are mapped (mixed down or copied) and
// the rate converted by linear interpolation when the sink needs another
// format than the file's.
class PcmStream : public QIODevice
{
    Q_OBJECT

public:
    PcmStream(SoundFile& file, qint64 startFrame, const QAudioFormat& format,
              QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    // An estimate of the bytes still to come; the sink sizes its start-up buffer from it.
    qint64 bytesAvailable() const override;
    qint64 bytesDelivered() const { return m_delivered; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    bool refill();
    void writeSample(char* out, float value) const;

    SoundFile& m_file;
    QAudioFormat m_format;
    int m_inChannels;
    int m_outChannels;
    double m_step;                // input frames per output frame
    qint64 m_inputLeft;           // frames not yet decoded
    std::vector<float> m_decoded; // scratch: one chunk as the file has it
    std::vector<float> m_frames;  // decoded frames in the output channel layout
    qint64 m_frameCount = 0;
    double m_cursor = 0; // read position in m_frames, in input frames
    bool m_inputDone = false;
    qint64 m_delivered = 0;
};

} // namespace naksuri
