// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// A real sound server of the test's own, in a private folder, whose default
// sink is a null sink. Tests start it, kill it, hold it and start it again to
// see what the sound library makes of a server that goes away, hangs and
// comes back.
//
// PulseAudio, or on a desktop started with `scripts/with-desktop --sound
// pipewire` (NAKSURI_SOUND=pipewire) PipeWire: there the server the library
// talks to is PipeWire's PulseAudio server, and that is what kill() and hold() stop and
// start() starts again, while PipeWire itself and WirePlumber run on.
class SoundServer
{
public:
    // The folder holds the server's sockets, runtime folder, home and logs.
    explicit SoundServer(std::string folder);
    ~SoundServer(); // stops every process it started
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Where clients find it, for PULSE_SERVER.
    std::string address() const { return "unix:" + m_socket; }
    // Starts the server and returns once it takes connections and plays to
    // its null sink; throws when it does not come up.
    void start();
    // Kills the server outright (no goodbye to its clients) and returns once it is gone.
    void kill();
    // Holds the running server (SIGSTOP): its socket takes connections, but
    // nothing answers until resume().
    void hold();
    void resume();
    bool running() const { return m_server > 0; }
    // pactl on this server; its output, or nothing when it failed.
    std::string pactl(const std::string& arguments) const;

private:
    pid_t spawn(std::vector<std::string> args, const std::string& log) const;
    void startPipeWire();
    bool acceptsConnections(const std::string& socket) const;

    bool m_pipeWire;
    std::string m_folder;
    std::string m_runtime;
    std::string m_socket;
    pid_t m_server = -1;                // PulseAudio, or PipeWire's PulseAudio server
    std::vector<pid_t> m_pipeWireParts; // PipeWire and WirePlumber, once started
};

// For starting and ending the tests' helper processes: the null-terminated
// array of C strings posix_spawn takes, pointing into `strings`; and a kill
// outright (SIGKILL), returning once the process is reaped.
std::vector<char*> execArgs(std::vector<std::string>& strings);
void killAndReap(pid_t pid);

// Polls condition every few milliseconds until it holds or timeout has passed;
// what condition says at the end.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));
