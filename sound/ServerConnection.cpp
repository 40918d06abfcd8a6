// SPDX-License-Identifier: MIT
#include "ServerConnection.h"

#include "SoundError.h"
#include "core/ApplicationId.h"

#include <memory>
#include <pulse/error.h>
#include <pulse/mainloop-api.h>
#include <pulse/proplist.h>
#include <pulse/timeval.h>
#include <stdexcept>

namespace naksuri {

namespace {

// How the program names itself to the server: mixers list the alarm under this
// name and icon; the id (applicationId) matches the desktop entry.
constexpr char applicationName[] = "Naksuri";
constexpr char applicationIcon[] = "naksuri";

using Callback = std::function<void()>;

} // namespace

ServerConnection::ServerConnection() : m_loop(pa_threaded_mainloop_new())
{
    // Named before it starts, so that the thread names itself as it begins;
    // named once running, libpulse renames the thread that asks instead, and
    // the whole program would go by the sound thread's name.
    if (m_loop)
        pa_threaded_mainloop_set_name(m_loop, "naksuri-sound");
    if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
        if (m_loop)
            pa_threaded_mainloop_free(m_loop);
        throw SoundError(cannotPlay("äänipalvelimen yhteyttä ei voi luoda."));
    }
}

ServerConnection::~ServerConnection()
{
    {
        Lock lock(*this);
        drop();
    }
    // Frees the timers and calls still pending, with what they would have run.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

pa_mainloop_api* ServerConnection::api() const
{
    return pa_threaded_mainloop_get_api(m_loop);
}

void ServerConnection::stateChanged(pa_context* context, void* self)
{
    const pa_context_state_t state = pa_context_get_state(context);
    auto* connection = static_cast<ServerConnection*>(self);
    if ((state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) && connection->m_onChange)
        connection->m_onChange();
}

void ServerConnection::drop()
{
    if (!m_context)
        return;
    m_lastError = pa_context_errno(m_context);
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

void ServerConnection::connect()
{
    if (m_context && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
        return;
    drop();
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, applicationName);
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, applicationId);
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, applicationIcon);
    m_context = pa_context_new_with_proplist(api(), applicationName, properties);
    pa_proplist_free(properties);
    if (!m_context)
        throw std::bad_alloc();
    pa_context_set_state_callback(m_context, stateChanged, this);
    // No autospawn: a timer has no business starting a sound server; a missing
    // one is reported when the alarm cannot play.
    pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
}

pa_context* ServerConnection::readyNow() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY ? m_context : nullptr;
}

bool ServerConnection::connecting() const
{
    if (!m_context)
        return false;
    const pa_context_state_t state = pa_context_get_state(m_context);
    return PA_CONTEXT_IS_GOOD(state) && state != PA_CONTEXT_READY;
}

pa_time_event* ServerConnection::after(pa_usec_t delay, std::function<void()> callback)
{
    timeval when;
    pa_timeval_add(pa_gettimeofday(&when), delay);
    pa_time_event* timer = api()->time_new(
        api(), &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            // The callback may cancel its own timer, which deletes what it runs.
            const Callback run = *static_cast<Callback*>(data);
            run();
        },
        new Callback(std::move(callback)));
    api()->time_set_destroy(timer, [](pa_mainloop_api*, pa_time_event*, void* data) {
        delete static_cast<Callback*>(data);
    });
    return timer;
}

void ServerConnection::cancel(pa_time_event*& timer)
{
    if (timer)
        api()->time_free(timer);
    timer = nullptr;
}

void ServerConnection::soon(std::function<void()> callback)
{
    auto* call = new Callback(std::move(callback));
    // A deferred event that frees itself once run, or with the loop unrun.
    pa_defer_event* event = api()->defer_new(
        api(),
        [](pa_mainloop_api* api, pa_defer_event* event, void* data) {
            auto run = std::move(*static_cast<Callback*>(data));
            api->defer_free(event);
            run();
        },
        call);
    api()->defer_set_destroy(event, [](pa_mainloop_api*, pa_defer_event*, void* data) {
        delete static_cast<Callback*>(data);
    });
}

const char* ServerConnection::errorText() const
{
    return pa_strerror(m_context ? pa_context_errno(m_context) : m_lastError);
}

} // namespace naksuri
