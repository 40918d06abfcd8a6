// SPDX-License-Identifier: MIT
#include "TestSounds.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sndfile.h>
#include <stdexcept>
#include <vector>

namespace testsounds {

// Makes the files the tests play: sounds encoded by libsndfile, raw bytes, and WAV headers that
// may promise more than follows. Tests take names from a TempDir, which owns the folder and
// deletes it at the end of its scope, so files must be used before then. Failures to create or
// write throw std::runtime_error.
TempDir::TempDir()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "naksuri-sound.XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // With an error code to fill, remove_all reports failures there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void write(const std::string& fileName, const Sound& sound)
{
    SF_INFO info{};
    info.samplerate = sound.rate;
    info.channels = sound.channels;
    info.format = sound.format ? sound.format : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(fileName.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error(fileName + ": " + sf_strerror(nullptr));
    // Rounded to whole frames: 0.5 s at 999 Hz is 499.5, so 500 are written.
    const auto frames = std::int64_t(std::lround(sound.seconds * sound.rate));
    std::vector<float> samples(std::size_t(frames * sound.channels));
    for (std::int64_t f = 0; f < frames; ++f) {
        for (int c = 0; c < sound.channels; ++c) {
            // Channels are interleaved: in stereo, channel 1 of frame 3 is sample 7.
            samples[std::size_t(f * sound.channels + c)] =
                sound.signal
                    ? float(sound.signal(c, f))
                    : float(0.5 * std::sin(2 * std::numbers::pi * 440 * double(f) / sound.rate));
        }
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    // Checked after closing, so that the throw does not leave the file open.
    if (written != frames)
        throw std::runtime_error(fileName + ": short write");
}

void writeBytes(const std::string& fileName, const std::string& bytes)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error(fileName + ": cannot write");
}

std::string wavHeader(int rate, std::uint32_t dataBytes)
{
    std::string header;
    // Puts the lowest byte first, as RIFF wants: 16000 in four bytes is 80 3e 00 00.
    const auto put = [&header](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header += char((value >> (8 * i)) & 0xff);
    };
    header += "RIFF";
    // The size leaves out the first 8 of the header's 44 bytes. It wraps at 32 bits: 0xfffffff0
    // bytes of data give 20 here.
    put(36 + dataBytes, 4);
    header += "WAVEfmt ";
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(std::uint32_t(rate), 4);
    // Bytes per second, at two bytes a frame: 32000 for 16000 Hz.
    put(std::uint32_t(rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    header += "data";
    put(dataBytes, 4);
    return header;
}

} // namespace testsounds
