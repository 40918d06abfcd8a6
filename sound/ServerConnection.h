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
// (pa_threaded_mainloop). Nothing here waits for the server: a connection is
// started and its coming up or breaking is reported on the server's thread. A
// connection that broke (the server stopped, or was not running) is never used
// again: the next one asked for is a new one, so a server that comes back is
// found. The server is never started by us.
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
    // Lets go of the connection, whatever its state (a server that does not
    // answer); the next connect() makes a new one.
    void drop();
    // Called on the server's thread whenever the connection has come up, broke
    // or could not be made.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }
    // The connection if it is ready now, else null.
    pa_context* readyNow() const;
    // Whether a connection is on its way up.
    bool connecting() const;

    // Runs callback on the server's thread after delay, unless cancel() is
    // called first with what this returns.
    pa_time_event* after(pa_usec_t delay, std::function<void()> callback);
    void cancel(pa_time_event*& timer);
    // Runs callback on the server's thread soon, once the callback that is
    // running now (if any) has returned.
    void soon(std::function<void()> callback);
    pa_mainloop_api* api() const;
    // Whether the caller runs on the server's thread (in one of its callbacks).
    bool onItsThread() const { return pa_threaded_mainloop_in_thread(m_loop) != 0; }

    // The text of the server's last error, for the user.
    const char* errorText() const;

private:
    static void stateChanged(pa_context* context, void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    int m_lastError = 0; // of a connection already dropped
    std::function<void()> m_onChange;
};

} // namespace naksuri
