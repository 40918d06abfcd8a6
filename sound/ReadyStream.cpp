// SPDX-License-Identifier: MIT
#include "ReadyStream.h"

#include "PcmConverter.h"
#include "ServerConnection.h"
#include "ServerTexts.h"
#include "SoundFile.h"
#include "StreamChannelMap.h"

#include <algorithm>
#include <pulse/error.h>
#include <pulse/mainloop-api.h>
#include <pulse/proplist.h>
#include <utility>

namespace naksuri {

namespace {

// The stream's name in mixers, under the program's name.
constexpr char streamName[] = "Hälytysääni";
// An alarm: the user sets its volume on its own, the server remembers it across
// runs, and muting desktop event sounds does not silence it (see docs/alarm.md).
constexpr char mediaRole[] = "alarm";
// What the server keeps buffered ahead of the speaker while the stream waits
// for the alarm. Short: the server sets its output's latency after it, and the
// alarm is heard within that latency of the play.
constexpr pa_usec_t startBuffer = 40 * PA_USEC_PER_MSEC;
// How much of the sound the waiting stream is filled with all the same: far
// more than the server asks for, so that once uncorked it does not run dry
// before this program's sound thread has had its turn to fill it further,
// however busy the machine is.
constexpr pa_usec_t prefill = 1000 * PA_USEC_PER_MSEC;
// What the server keeps buffered once the sound plays, from then on. Two pulls
// the other way. On a busy machine the sound thread may not run for a good
// part of a second (up to about half a second seen here under builds and
// window tests), and the server must not run dry meanwhile: a hole in the
// sound. But what the stream's queue holds at the server is also what a
// server that hangs may play late once it runs again, out of this program's
// reach (see SoundPlayer.cpp): PulseAudio's null sink renders the time it
// missed in one go, the queue with it, before it sees the connection let go.
// The server puts half of this, less a request, at its output and the rest in
// the queue, which it refills whenever it is down by a request: the sound
// thread may stall for half of it with no hole, and a hung server has at most
// half of it and a request to play late. 1.2 s rides out stalls of 0.6 s and
// leaves at most 0.7 s of a hung alarm (measured: 0.6 to 0.7 s, against 1 to
// 1.9 s with the 2 s and big requests kept before); less would let the stalls
// seen here punch holes.
constexpr pa_usec_t playingBuffer = 1200 * PA_USEC_PER_MSEC;
// The least the server asks for at a time: small, so that the queue stays near
// its share instead of sinking by big pieces, which a hung server would find
// there just as well. Ten refills a second while the sound plays.
constexpr pa_usec_t playingRequest = 100 * PA_USEC_PER_MSEC;

std::string serverError(pa_context* context)
{
    return pa_strerror(pa_context_errno(context));
}

void forget(pa_operation*& operation)
{
    if (operation) {
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
    }
    operation = nullptr;
}

} // namespace

ReadyStream::ReadyStream(ServerConnection& server, SoundFile& file, std::int64_t from,
                         Listener& listener)
    : m_server(server), m_file(file), m_listener(listener), m_from(from)
{}

std::unique_ptr<ReadyStream> ReadyStream::make(ServerConnection& server, pa_context* context,
                                               SoundFile& file, std::int64_t from,
                                               Listener& listener, std::string& whyNot)
{
    std::unique_ptr<ReadyStream> made(new ReadyStream(server, file, from, listener));
    if (!file.seek(from)) {
        whyNot = "äänitiedostossa ei voi siirtyä.";
        return nullptr;
    }
    const StreamFormat format = streamFormat(file.sampleRate(), file.channels());
    const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, std::uint32_t(format.rate),
                                      std::uint8_t(format.channels)};
    const pa_channel_map channels = streamChannelMap(file, format.channels);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, mediaRole);
    made->m_stream =
        pa_stream_new_with_proplist(context, streamName, &sampleFormat, &channels, properties);
    pa_proplist_free(properties);
    if (!made->m_stream) {
        whyNot = serverRefuses(serverError(context));
        return nullptr;
    }
    made->m_converter = std::make_unique<PcmConverter>(file, from, format);
    pa_stream_set_state_callback(made->m_stream, stateChanged, made.get());
    pa_stream_set_write_callback(made->m_stream, writable, made.get());

    const auto unset = std::uint32_t(-1); // the server's choice
    pa_buffer_attr buffer{.maxlength = unset,
                          .tlength = std::uint32_t(pa_usec_to_bytes(startBuffer, &sampleFormat)),
                          .prebuf = unset,
                          .minreq = unset,
                          .fragsize = unset};
    // No automatic timing updates: they would wake the sound thread every
    // second or so while the stream only waits. The timing is asked for as
    // the sound starts and then by the hang watch while it plays, and
    // libpulse interpolates between.
    const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY |
                                         PA_STREAM_INTERPOLATE_TIMING);
    if (pa_stream_connect_playback(made->m_stream, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        whyNot = serverRefuses(serverError(context));
        return nullptr;
    }
    return made;
}

ReadyStream::~ReadyStream()
{
    if (!m_stream)
        return;
    forget(m_uncork);
    forget(m_timing);
    forget(m_drain);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
        pa_stream_disconnect(m_stream);
    if (m_server.onItsThread()) {
        // libpulse may still hold the stream while it runs our callback: let
        // go of it once the callback has returned.
        pa_mainloop_api_once(
            m_server.api(),
            [](pa_mainloop_api*, void* stream) {
                pa_stream_unref(static_cast<pa_stream*>(stream));
            },
            m_stream);
    } else {
        pa_stream_unref(m_stream);
    }
}

pa_context* ReadyStream::context() const
{
    return pa_stream_get_context(m_stream);
}

bool ReadyStream::filled() const
{
    return pa_stream_get_state(m_stream) == PA_STREAM_READY &&
           (m_converter->delivered() > 0 || m_converter->atEnd());
}

void ReadyStream::start()
{
    m_uncorked = true;
    m_uncork = pa_stream_cork(m_stream, 0, uncorkDone, this);
    // The played position's clock: libpulse interpolates from the server's
    // answer on.
    askTiming();
    drainAtTheEnd(); // a sound shorter than the prefill is all there already
}

void ReadyStream::grow()
{
    // Only the start had to be quick; from now on the server keeps enough to
    // ride out a busy machine. Asked for once it plays, so that it does not
    // hold up the start. Here 0.5 s goes to the server's output (the end of
    // the sound is reported once that has played too) and 0.7 s to the
    // stream's queue.
    const pa_sample_spec* format = pa_stream_get_sample_spec(m_stream);
    pa_buffer_attr buffer = *pa_stream_get_buffer_attr(m_stream);
    buffer.maxlength = std::uint32_t(-1);
    buffer.tlength = std::uint32_t(pa_usec_to_bytes(playingBuffer, format));
    buffer.minreq = std::uint32_t(pa_usec_to_bytes(playingRequest, format));
    if (pa_operation* asked = pa_stream_set_buffer_attr(m_stream, &buffer, nullptr, nullptr))
        pa_operation_unref(asked);
}

void ReadyStream::askTiming()
{
    forget(m_timing);
    m_timing = pa_stream_update_timing_info(m_stream, timingDone, this);
}

void ReadyStream::feed(std::size_t bytes)
{
    const int frameBytes = m_converter->format().bytesPerFrame();
    if (!m_uncorked) {
        // As much of the prefill as the server's queue takes (a second of many
        // channels at a high rate is more than its default 4 MiB).
        const std::size_t wanted =
            std::min<std::size_t>(pa_usec_to_bytes(prefill, pa_stream_get_sample_spec(m_stream)),
                                  pa_stream_get_buffer_attr(m_stream)->maxlength);
        const std::size_t held = std::size_t(m_converter->delivered()) * std::size_t(frameBytes);
        bytes = std::max(bytes, wanted - std::min(wanted, held));
    }
    while (bytes >= std::size_t(frameBytes) && !m_converter->atEnd()) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(m_stream, &data, &size) < 0 || !data)
            return;
        const auto frames =
            m_converter->read(static_cast<float*>(data), std::int64_t(size) / frameBytes);
        if (frames == 0) {
            pa_stream_cancel_write(m_stream);
            break;
        }
        const std::size_t written = std::size_t(frames) * std::size_t(frameBytes);
        pa_stream_write(m_stream, data, written, nullptr, 0, PA_SEEK_RELATIVE);
        bytes -= std::min(bytes, written);
    }
    drainAtTheEnd();
    // A play that waited for the stream starts once the server holds the
    // sound's start: uncorked empty, PulseAudio skips the first tens of
    // milliseconds of what comes after.
    if (!m_uncorked && filled())
        m_listener.streamFilled();
}

void ReadyStream::drainAtTheEnd()
{
    // Never stop at the last write: the server still has the tail to play, and
    // says when it has (a drain also starts a sound shorter than the pre-buffer).
    if (m_uncorked && m_converter->atEnd() && !m_drain)
        m_drain = pa_stream_drain(m_stream, drained, this);
}

std::int64_t ReadyStream::playedFrame() const
{
    if (!m_started)
        return m_from; // the time libpulse interpolates does not count yet
    pa_usec_t heard = 0;
    if (pa_stream_get_time(m_stream, &heard) < 0)
        heard = 0; // no timing from the server yet
    const StreamFormat& format = m_converter->format();
    const auto outFrames = std::min<std::int64_t>(
        m_converter->delivered(), std::int64_t(heard * pa_usec_t(format.rate) / PA_USEC_PER_SEC));
    // Only the end of the drain counts as the end of the sound.
    return std::min(m_from + std::int64_t(double(outFrames) * m_converter->step()),
                    m_file.frames() - 1);
}

void ReadyStream::stateChanged(pa_stream* stream, void* self)
{
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        pa_context* context = pa_stream_get_context(stream);
        static_cast<ReadyStream*>(self)->m_listener.streamLost(
            serverError(context), pa_context_get_state(context) == PA_CONTEXT_READY);
    }
}

void ReadyStream::writable(pa_stream*, std::size_t bytes, void* self)
{
    static_cast<ReadyStream*>(self)->feed(bytes);
}

void ReadyStream::uncorkDone(pa_stream*, int success, void* self)
{
    auto* d = static_cast<ReadyStream*>(self);
    pa_operation_unref(std::exchange(d->m_uncork, nullptr));
    if (!success)
        return;
    d->m_started = true;
    d->grow();
    d->m_listener.streamStarted();
}

void ReadyStream::timingDone(pa_stream*, int, void* self)
{
    auto* d = static_cast<ReadyStream*>(self);
    pa_operation_unref(std::exchange(d->m_timing, nullptr));
    d->m_listener.timingAnswered();
}

void ReadyStream::drained(pa_stream* stream, int success, void* self)
{
    auto* d = static_cast<ReadyStream*>(self);
    // Done: nothing to cancel any more when the stream goes.
    pa_operation_unref(std::exchange(d->m_drain, nullptr));
    if (success)
        d->m_listener.streamEnded();
    else
        d->m_listener.streamEndFailed(serverError(pa_stream_get_context(stream)));
}

} // namespace naksuri
