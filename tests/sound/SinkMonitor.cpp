// SPDX-License-Identifier: MIT
#include "SinkMonitor.h"

#include "SoundServer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A frame this loud (of 32767) is the sound; the test tones are at half scale.
constexpr int loud = 2000;
constexpr std::int64_t afterLoud = SinkMonitor::framesPerSecond / 100;

} // namespace

SinkMonitor::SinkMonitor(const std::string& address)
{
    std::array<int, 2> pipe{};
    if (::pipe2(pipe.data(), O_CLOEXEC) < 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    // Both channels, each frame read as its louder one: a mono recording on
    // PipeWire sums them. A short latency, so that what the server renders
    // arrives soon after.
    std::vector<std::string> args = {
        "parec",          "--server=" + address, "--device=null.monitor",
        "--format=s16le", "--channels=2",        "--rate=" + std::to_string(framesPerSecond),
        "--raw",          "--latency-msec=20"};
    std::vector<char*> argv = execArgs(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    const int failed = posix_spawnp(&m_parec, "parec", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (failed) {
        ::close(pipe[0]);
        throw std::runtime_error(std::string("cannot start parec: ") + std::strerror(failed));
    }
    m_output = pipe[0];
    m_reader = std::thread([this] { read(); });
}

SinkMonitor::~SinkMonitor()
{
    // Killed outright: parec's goodbye would wait for a server that may be held.
    killAndReap(m_parec);
    m_reader.join(); // parec gone, its pipe ends
    ::close(m_output);
}

void SinkMonitor::read()
{
    std::array<std::int16_t, 4096> samples{};
    std::size_t held = 0; // bytes of a frame whose rest has not come yet
    std::int64_t sinceLoud = afterLoud;
    for (;;) {
        const ssize_t got =
            ::read(m_output, reinterpret_cast<char*>(samples.data()) + held, sizeof samples - held);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        held += std::size_t(got);
        const std::size_t frames = held / (2 * sizeof(std::int16_t));
        std::int64_t sound = 0;
        for (std::size_t i = 0; i < frames; ++i) {
            const int louder =
                std::max(std::abs(int(samples[2 * i])), std::abs(int(samples[2 * i + 1])));
            sinceLoud = louder >= loud ? 0 : sinceLoud + 1;
            sound += sinceLoud < afterLoud ? 1 : 0;
        }
        const std::size_t used = frames * 2 * sizeof(std::int16_t);
        std::memmove(samples.data(), reinterpret_cast<char*>(samples.data()) + used, held - used);
        held -= used;
        m_soundFrames += sound;
        m_frames += std::int64_t(frames);
    }
}
