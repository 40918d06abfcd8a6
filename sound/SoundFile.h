// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag; // libsndfile's SNDFILE

namespace naksuri {

// One sound file opened for reading through libsndfile, in any format it reads.
// The constructor only accepts an existing, readable regular file holding at
// least one frame at a rate from minRate to maxRate, and throws SoundError with
// a readable text otherwise. The file stays open until destruction: a file
// removed or renamed meanwhile still plays, and still rewinds.
class SoundFile
{
public:
    // Outside these rates a file is no sound anyone can hear: at 1 Hz a few
    // hundred bytes would play for hours, at a billion hertz a whole file passes
    // in a microsecond.
    static constexpr int minRate = 1000;
    static constexpr int maxRate = 768000;

    // fileName as the file system has it (bytes, not re-encoded).
    explicit SoundFile(const std::string& fileName);
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    std::int64_t frames() const { return m_frames; }
    int channels() const { return m_channels; }
    int sampleRate() const { return m_sampleRate; }
    // libsndfile's SF_FORMAT_* container, without the coding.
    int majorFormat() const { return m_majorFormat; }
    // Where each channel belongs (libsndfile's SF_CHANNEL_MAP_*), as the file
    // says; empty when it does not say.
    const std::vector<int>& channelMap() const { return m_channelMap; }

    // False when the frame cannot be reached. Files that only decode forward
    // are decoded again from their start.
    bool seek(std::int64_t frame);
    // Reads up to count interleaved frames as floats; 0 at the end or on a read error.
    std::int64_t read(float* buffer, std::int64_t count);

private:
    bool reopen();

    int m_fd = -1;
    sf_private_tag* m_file = nullptr;
    std::int64_t m_frames = 0;
    int m_channels = 0;
    int m_sampleRate = 0;
    int m_majorFormat = 0;
    bool m_seekable = true;
    std::vector<int> m_channelMap;
};

} // namespace naksuri
