// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Sound files and folders that the sound library's tests make for themselves.
namespace testsounds {

// A folder of its own under /tmp, removed with everything in it at destruction.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + '/' + name; }

private:
    std::string m_path;
};

struct Sound
{
    int rate = 16000;
    int channels = 1;
    double seconds = 0.5;
    int format = 0; // libsndfile's SF_FORMAT_*; 0 is 16-bit WAV
    // Each channel's sample (-1…1) at a frame; a 440 Hz tone at half scale by default.
    std::function<double(int channel, std::int64_t frame)> signal = {};
};

// Writes sound with libsndfile; throws std::runtime_error when it cannot.
void write(const std::string& fileName, const Sound& sound);
// Writes bytes as they are.
void writeBytes(const std::string& fileName, const std::string& bytes);
// A 16-bit mono WAV header declaring dataBytes of samples, and nothing after it.
std::string wavHeader(int rate, std::uint32_t dataBytes);

} // namespace testsounds
