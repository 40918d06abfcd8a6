// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

struct sf_private_tag; // libsndfile's SNDFILE

namespace naksuri {

// One sound file opened for reading through libsndfile, in any format it reads.
// The constructor only accepts an existing, readable regular file holding at
// least one frame at a rate from minRate to maxRate that can be wound back to
// its start, and throws SoundError with a readable text otherwise. The file
// stays open until destruction: a file removed or renamed meanwhile still plays.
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

    bool seek(std::int64_t frame);
    // Reads up to count interleaved frames as floats; 0 at the end or on a read error.
    std::int64_t read(float* buffer, std::int64_t count);

private:
    int m_fd = -1;
    sf_private_tag* m_file = nullptr;
    std::int64_t m_frames = 0;
    int m_channels = 0;
    int m_sampleRate = 0;
};

} // namespace naksuri
