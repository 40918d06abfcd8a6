// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <pulse/context.h>
#include <pulse/sample.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
#include <utility>

namespace naksuri {

// The connection to the sound server, served on a thread of libpulse's own
// (pa_threaded_mainloop). A connection that broke (the server stopped, or was
// not running) is never used again: the next one asked for is a new one, so a
// server that comes back is found. The server is never started by us.
//
// Everything but the constructor and destructor needs the lock (Lock), which
// callbacks on the server's thread hold already.
class ServerConnection
{
public:
    // How long a connection or a stream may take to come up before the server
    // counts as not answering.
    static constexpr pa_usec_t answerTimeout = 3 * PA_USEC_PER_SEC;

    ServerConnection();
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    class Lock
    {
    public:
        explicit Lock(ServerConnection& connection) : m_loop(connection.m_loop)
        {
            pa_threaded_mainloop_lock(m_loop);
        }
        ~Lock() { pa_threaded_mainloop_unlock(m_loop); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };

    // Starts connecting unless a connection is up or on its way; returns at once.
    void connect();
    // Called on the server's thread whenever a connection has come up.
    void setOnReady(std::function<void(pa_context*)> onReady) { m_onReady = std::move(onReady); }
    // The connection if it is ready now, else null.
    pa_context* readyNow() const;
    // A connection that is ready, waiting for it to come up: the current one,
    // or a new one if it broke. Throws SoundError when the server cannot be
    // reached or does not answer. fresh tells whether it was made just now.
    pa_context* ready(bool& fresh);

    // Waits, with the lock released meanwhile, until condition holds or the
    // timeout has passed; what condition says at the end. Callbacks that change
    // what it looks at call wake().
    bool waitUntil(const std::function<bool()>& condition, pa_usec_t timeout);
    void wake();
    pa_mainloop_api* api() const;

    // The text of the server's last error, for the user.
    const char* errorText() const;

private:
    void dropContext();
    static void stateChanged(pa_context* context, void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    int m_lastError = 0; // of a connection already dropped
    std::function<void(pa_context*)> m_onReady;
};

} // namespace naksuri
