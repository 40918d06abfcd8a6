// SPDX-License-Identifier: MIT
#include "HangWatch.h"

#include "ServerConnection.h"

#include <utility>

namespace naksuri {

namespace {

// Checks in a row without an answer after which the server counts as hung:
// the answer timeout, counted in checks.
constexpr int silentChecksForHung = int(ServerConnection::answerTimeout / PA_USEC_PER_SEC);

} // namespace

HangWatch::HangWatch(ServerConnection& server, Calls calls)
    : m_server(server), m_calls(std::move(calls))
{}

HangWatch::~HangWatch()
{
    m_server.cancel(m_timer);
}

void HangWatch::start()
{
    stop();
    // The first question a second from now. (Asked at once, just after the
    // stream asked for its bigger buffer, PipeWire's next alarms came half a
    // second late; why is not found.)
    m_timer = m_server.after(checkInterval, [this] { check(); });
}

void HangWatch::stop()
{
    m_server.cancel(m_timer);
    m_asked = false;
    m_silentChecks = 0;
    m_marked = false;
    m_askedSinceMark = false;
}

void HangWatch::mark()
{
    m_marked = true;
    m_askedSinceMark = false;
    if (!m_asked)
        ask();
}

void HangWatch::check()
{
    m_server.cancel(m_timer);
    if (m_asked && ++m_silentChecks >= silentChecksForHung) {
        stop();
        m_calls.hung();
        return;
    }
    if (!m_asked)
        ask();
    m_timer = m_server.after(checkInterval, [this] { check(); });
}

void HangWatch::ask()
{
    m_asked = true;
    m_silentChecks = 0;
    m_askedSinceMark = m_marked;
    m_calls.ask();
}

void HangWatch::answered()
{
    m_asked = false;
    if (!m_marked)
        return;
    if (m_askedSinceMark) {
        m_marked = false;
        m_calls.answeredSince();
    } else {
        ask(); // that answer may be from before the play
    }
}

} // namespace naksuri
