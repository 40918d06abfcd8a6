// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

struct sf_private_tag; // libsndfile's SNDFILE

namespace naksuri {

// One sound file opened for reading through libsndfile. The constructor only
// accepts an existing, readable regular file holding at least one frame at a
// rate from minRate to maxRate, and throws EMCIDeviceError with a readable text
// otherwise.
//
// Exported: the program loads it in a library of its own when a sound is
// chosen, and the player's module, loaded with the first play, uses it there.
class Q_DECL_EXPORT SoundFile
{
public:
    // Outside these rates a file is no sound anyone can hear: at 1 Hz a few
    // hundred bytes would play for hours, at a billion hertz a whole file passes
    // in a microsecond.
    static constexpr int minRate = 1000;
    static constexpr int maxRate = 768000;

    explicit SoundFile(const QString& fileName);
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    qint64 frames() const { return m_frames; }
    int channels() const { return m_channels; }
    int sampleRate() const { return m_sampleRate; }

    bool seek(qint64 frame);
    // Reads up to count interleaved frames as floats; 0 at the end or on a read error.
    qint64 read(float* buffer, qint64 count);

private:
    int m_fd = -1;
    sf_private_tag* m_file = nullptr;
    qint64 m_frames = 0;
    int m_channels = 0;
    int m_sampleRate = 0;
};

// Opens fileName as the constructor does, but returns null with the reason in
// error instead of throwing: it is called across library boundaries.
Q_DECL_EXPORT std::unique_ptr<SoundFile> openSoundFile(const QString& fileName, QString& error);

} // namespace naksuri
