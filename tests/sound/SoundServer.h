// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

// A real PulseAudio server of the test's own, in a private folder, whose only
// sink is a null sink. Tests start it, kill it and start it again to see what
// the sound library makes of a server that goes away and comes back.
class SoundServer
{
public:
    // The folder holds the server's socket, runtime folder, home and log.
    explicit SoundServer(std::string folder);
    ~SoundServer(); // kills a running server
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Where clients find it, for PULSE_SERVER: "unix:<folder>/native".
    std::string address() const { return "unix:" + m_socket; }
    // Starts the server and returns once it takes connections; throws when it
    // does not come up.
    void start();
    // Kills the server outright (no goodbye to its clients) and returns once it is gone.
    void kill();
    bool running() const { return m_pid > 0; }

private:
    bool acceptsConnections() const;

    std::string m_folder;
    std::string m_socket;
    pid_t m_pid = -1;
};

// Polls condition every few milliseconds until it holds or timeout has passed;
// what condition says at the end.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));
