// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <thread>

// What the null sink of a sound server plays, read from its monitor by parec
// as it comes: how much of it was sound rather than silence. parec is the
// server's client like any other, so a server held stopped holds it too, and
// whatever the server renders once it runs again, at once or in time, reaches
// it.
class SinkMonitor
{
public:
    static constexpr int framesPerSecond = 8000;

    // Starts recording the sink "null" of the server at address; throws when
    // parec cannot be started.
    explicit SinkMonitor(const std::string& address);
    ~SinkMonitor();
    SinkMonitor(const SinkMonitor&) = delete;
    SinkMonitor& operator=(const SinkMonitor&) = delete;

    // Seconds recorded so far, sound and silence.
    double seconds() const { return double(m_frames.load()) / framesPerSecond; }
    // Of them, the seconds of sound: each frame within 10 ms after a loud one,
    // so that a tone's zero crossings count as the sound they are part of.
    double soundSeconds() const { return double(m_soundFrames.load()) / framesPerSecond; }

private:
    void read();

    pid_t m_parec = -1;
    int m_output = -1;
    std::atomic<std::int64_t> m_frames{0};
    std::atomic<std::int64_t> m_soundFrames{0};
    std::thread m_reader;
};
