// SPDX-License-Identifier: MIT
#include "ServerConnection.h"

#include "SoundError.h"

#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/timeval.h>
#include <stdexcept>

namespace naksuri {

namespace {

// How the program names itself to the server: mixers list the alarm under this
// name and icon; the id matches the desktop entry.
constexpr char applicationName[] = "Naksuri";
constexpr char applicationId[] = "io.github.naksuri.Naksuri";
constexpr char applicationIcon[] = "naksuri";

bool isUp(pa_context* context)
{
    return context && PA_CONTEXT_IS_GOOD(pa_context_get_state(context));
}

} // namespace

ServerConnection::ServerConnection() : m_loop(pa_threaded_mainloop_new())
{
    if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
        if (m_loop)
            pa_threaded_mainloop_free(m_loop);
        throw SoundError("Hälytysääntä ei voi soittaa: äänipalvelimen yhteyttä ei voi luoda.");
    }
    pa_threaded_mainloop_set_name(m_loop, "naksuri-sound");
}

ServerConnection::~ServerConnection()
{
    {
        Lock lock(*this);
        dropContext();
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

pa_mainloop_api* ServerConnection::api() const
{
    return pa_threaded_mainloop_get_api(m_loop);
}

void ServerConnection::wake()
{
    pa_threaded_mainloop_signal(m_loop, 0);
}

void ServerConnection::stateChanged(pa_context* context, void* self)
{
    auto* connection = static_cast<ServerConnection*>(self);
    if (pa_context_get_state(context) == PA_CONTEXT_READY && connection->m_onReady)
        connection->m_onReady(context);
    connection->wake();
}

void ServerConnection::dropContext()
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
    if (isUp(m_context))
        return;
    dropContext();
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

pa_context* ServerConnection::ready(bool& fresh)
{
    fresh = !isUp(m_context);
    connect();
    const bool answered = waitUntil(
        [this] {
            return pa_context_get_state(m_context) != PA_CONTEXT_CONNECTING &&
                   pa_context_get_state(m_context) != PA_CONTEXT_AUTHORIZING &&
                   pa_context_get_state(m_context) != PA_CONTEXT_SETTING_NAME;
        },
        answerTimeout);
    if (pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return m_context;
    if (!answered) {
        dropContext();
        throw SoundError("Hälytysääntä ei voi soittaa: äänipalvelin ei vastaa.");
    }
    const std::string reason = errorText();
    dropContext();
    throw SoundError("Hälytysääntä ei voi soittaa: äänipalvelimeen ei saada yhteyttä (" + reason +
                     ").");
}

bool ServerConnection::waitUntil(const std::function<bool()>& condition, pa_usec_t timeout)
{
    struct Alarm
    {
        ServerConnection* connection;
        bool rang = false;
    } alarm{this};
    timeval when;
    pa_timeval_add(pa_gettimeofday(&when), timeout);
    pa_time_event* event = api()->time_new(
        api(), &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            auto* alarm = static_cast<Alarm*>(data);
            alarm->rang = true;
            alarm->connection->wake();
        },
        &alarm);
    while (!condition() && !alarm.rang)
        pa_threaded_mainloop_wait(m_loop);
    api()->time_free(event);
    return condition();
}

const char* ServerConnection::errorText() const
{
    return pa_strerror(m_context ? pa_context_errno(m_context) : m_lastError);
}

} // namespace naksuri
