// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <pulse/sample.h>
#include <pulse/timeval.h>

struct pa_time_event;

namespace naksuri {

class ServerConnection;

// Whether the server still plays the sound. A server that hangs never says
// so: while the sound plays the watch asks it every second how far it has
// played, and once the answer timeout has passed without an answer it calls
// the server hung. A play that comes meanwhile is marked: the first answer to
// a question asked after it shows the server there and playing.
//
// Runs on the server's thread, with its lock held.
class HangWatch
{
public:
    struct Calls
    {
        std::function<void()> ask;           // asks the server; its answer comes to answered()
        std::function<void()> hung;          // the server did not answer in time
        std::function<void()> answeredSince; // answered a question asked after mark()
    };

    HangWatch(ServerConnection& server, Calls calls);
    ~HangWatch();
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

    void start(); // the sound plays: asks every second from now on
    void stop();
    void mark();     // a play came
    void answered(); // the server answered the question on its way

private:
    static constexpr pa_usec_t checkInterval = PA_USEC_PER_SEC;

    void check();
    void ask();

    ServerConnection& m_server;
    Calls m_calls;
    pa_time_event* m_timer = nullptr;
    bool m_asked = false; // a question on its way, unanswered
    int m_silentChecks = 0;
    bool m_marked = false;
    bool m_askedSinceMark = false;
};

} // namespace naksuri
