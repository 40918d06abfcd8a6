// SPDX-License-Identifier: MIT
#include "SoundPlayer.h"

#include "PcmConverter.h"
#include "ServerConnection.h"
#include "SoundError.h"
#include "SoundFile.h"

#include <algorithm>
#include <optional>
#include <pulse/error.h>
#include <pulse/mainloop-api.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <utility>

namespace naksuri {

namespace {

// The stream's name in mixers, under the program's name.
constexpr char streamName[] = "Hälytysääni";
// An alarm: the user sets its volume on its own, the server remembers it across
// runs, and muting desktop event sounds does not silence it (see README).
constexpr char mediaRole[] = "alarm";
// What the server keeps buffered ahead of the speaker. Short, so that an alarm
// is heard soon after it starts; long enough that a busy machine does not make
// the server run dry.
constexpr pa_usec_t bufferedAhead = 40 * PA_USEC_PER_MSEC;

[[noreturn]] void cannotPlay(const std::string& reason)
{
    throw SoundError("Hälytysääntä ei voi soittaa: " + reason);
}

std::string serverError(pa_context* context)
{
    return pa_strerror(pa_context_errno(context));
}

} // namespace

// The sound is streamed to the server ahead of time: as soon as a file is open
// and the server is there, a stream is made, corked (paused), and filled with
// the sound's first few milliseconds. A play only uncorks it, so the alarm
// starts within the server's own latency; setting up a stream takes the server
// tens of milliseconds (PipeWire's session manager links it to the sink), which
// the alarm would otherwise wait for. After a play the next one is made ready.
struct SoundPlayer::Impl
{
    std::unique_ptr<SoundFile> file;
    // Made with the first open and kept: the server's thread runs from then on.
    std::optional<ServerConnection> server;

    // The stream, made ready corked, then playing until the server has drained it.
    pa_stream* stream = nullptr;
    std::unique_ptr<PcmConverter> converter;
    bool playing = false; // uncorked: from then on a failure breaks the sound off
    pa_operation* drain = nullptr;
    std::int64_t streamStart = 0; // file frame the stream starts from

    std::int64_t position = 0; // file frames, while nothing plays
    std::string lastError;

    // Makes a corked stream ready from the position, without waiting for the server.
    bool prepare(pa_context* context);
    // Uncorks the ready stream, waiting for it to come up first. False when it did not.
    bool startPrepared(std::string& reason);
    void feed(std::size_t bytes);
    void drainAtTheEnd();
    void finish(); // the server has played the last frame
    void breakOff(const std::string& reason);
    void dropStream(bool inCallback);
    std::int64_t playedPosition() const;

    static void streamStateChanged(pa_stream* stream, void* self);
    static void writable(pa_stream* stream, std::size_t bytes, void* self);
    static void drained(pa_stream* stream, int success, void* self);
};

bool SoundPlayer::Impl::prepare(pa_context* context)
{
    if (!file || stream)
        return stream != nullptr;
    streamStart = position >= file->frames() ? 0 : position;
    if (!file->seek(streamStart))
        return false;
    const StreamFormat format = streamFormat(file->sampleRate(), file->channels());
    const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, std::uint32_t(format.rate),
                                      std::uint8_t(format.channels)};
    pa_channel_map channels;
    pa_channel_map_init_extend(&channels, sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, mediaRole);
    stream = pa_stream_new_with_proplist(context, streamName, &sampleFormat, &channels, properties);
    pa_proplist_free(properties);
    if (!stream)
        return false;
    converter = std::make_unique<PcmConverter>(*file, streamStart, format);
    pa_stream_set_state_callback(stream, streamStateChanged, this);
    pa_stream_set_write_callback(stream, writable, this);

    const auto unset = std::uint32_t(-1); // the server's choice
    pa_buffer_attr buffer{.maxlength = unset,
                          .tlength = std::uint32_t(pa_usec_to_bytes(bufferedAhead, &sampleFormat)),
                          .prebuf = unset,
                          .minreq = unset,
                          .fragsize = unset};
    const auto flags =
        pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY |
                          PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(stream, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        dropStream(false);
        return false;
    }
    return true;
}

bool SoundPlayer::Impl::startPrepared(std::string& reason)
{
    pa_context* context = pa_stream_get_context(stream);
    const bool answered = server->waitUntil(
        [this] { return !stream || pa_stream_get_state(stream) != PA_STREAM_CREATING; },
        ServerConnection::answerTimeout);
    if (stream && pa_stream_get_state(stream) == PA_STREAM_READY) {
        pa_operation* uncork = pa_stream_cork(stream, 0, nullptr, nullptr);
        if (uncork)
            pa_operation_unref(uncork);
        playing = true;
        drainAtTheEnd(); // a sound shorter than the prefill is all there already
        return true;
    }
    reason = answered ? "äänipalvelin ei ota ääntä vastaan (" + serverError(context) + ")."
                      : std::string("äänipalvelin ei vastaa.");
    dropStream(false);
    return false;
}

void SoundPlayer::Impl::feed(std::size_t bytes)
{
    const int frameBytes = converter->format().bytesPerFrame();
    while (bytes >= std::size_t(frameBytes) && !converter->atEnd()) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data)
            return;
        const auto frames =
            converter->read(static_cast<float*>(data), std::int64_t(size) / frameBytes);
        if (frames == 0) {
            pa_stream_cancel_write(stream);
            break;
        }
        const std::size_t written = std::size_t(frames) * std::size_t(frameBytes);
        pa_stream_write(stream, data, written, nullptr, 0, PA_SEEK_RELATIVE);
        bytes -= std::min(bytes, written);
    }
    drainAtTheEnd();
}

void SoundPlayer::Impl::drainAtTheEnd()
{
    // Never stop at the last write: the server still has the tail to play, and
    // says when it has (a drain also starts a sound shorter than the pre-buffer).
    if (playing && converter->atEnd() && !drain)
        drain = pa_stream_drain(stream, drained, this);
}

void SoundPlayer::Impl::finish()
{
    position = file->frames();
    pa_context* context = pa_stream_get_context(stream);
    dropStream(true);
    prepare(context); // for the next alarm, from the start
}

void SoundPlayer::Impl::breakOff(const std::string& reason)
{
    position = playedPosition();
    lastError = "Hälytysääni katkesi: " + reason;
    dropStream(true);
}

void SoundPlayer::Impl::dropStream(bool inCallback)
{
    if (!stream)
        return;
    if (drain) {
        pa_operation_cancel(drain);
        pa_operation_unref(drain);
        drain = nullptr;
    }
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        pa_stream_disconnect(stream);
    if (inCallback) {
        // libpulse still holds the stream while it runs our callback: let go of
        // it once the callback has returned.
        pa_mainloop_api_once(
            server->api(),
            [](pa_mainloop_api*, void* stream) {
                pa_stream_unref(static_cast<pa_stream*>(stream));
            },
            stream);
    } else {
        pa_stream_unref(stream);
    }
    stream = nullptr;
    converter.reset();
    playing = false;
    server->wake();
}

std::int64_t SoundPlayer::Impl::playedPosition() const
{
    if (!playing)
        return position;
    pa_usec_t heard = 0;
    if (pa_stream_get_time(stream, &heard) < 0)
        heard = 0;
    const StreamFormat& format = converter->format();
    const auto outFrames = std::min<std::int64_t>(
        converter->delivered(), std::int64_t(heard * pa_usec_t(format.rate) / PA_USEC_PER_SEC));
    // Only the end of the drain counts as the end of the sound.
    return std::min(streamStart + std::int64_t(double(outFrames) * converter->step()),
                    file->frames() - 1);
}

void SoundPlayer::Impl::streamStateChanged(pa_stream* stream, void* self)
{
    auto* d = static_cast<Impl*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        // A stream made ready goes quietly: the next play makes a new one.
        if (d->playing)
            d->breakOff("äänipalvelin lakkasi vastaamasta (" +
                        serverError(pa_stream_get_context(stream)) + ").");
        else
            d->dropStream(true);
    }
    d->server->wake();
}

void SoundPlayer::Impl::writable(pa_stream*, std::size_t bytes, void* self)
{
    static_cast<Impl*>(self)->feed(bytes);
}

void SoundPlayer::Impl::drained(pa_stream* stream, int success, void* self)
{
    auto* d = static_cast<Impl*>(self);
    if (stream != d->stream)
        return;
    // Done: nothing to cancel any more when the stream goes.
    pa_operation_unref(std::exchange(d->drain, nullptr));
    if (success)
        d->finish();
    else
        d->breakOff("äänipalvelin ei soittanut loppuun (" +
                    serverError(pa_stream_get_context(stream)) + ").");
}

SoundPlayer::SoundPlayer() : d(std::make_unique<Impl>()) {}

SoundPlayer::~SoundPlayer()
{
    close();
    d->server.reset(); // stops the server's thread before the rest goes
}

void SoundPlayer::open(const std::string& fileName)
{
    close();
    auto file = std::make_unique<SoundFile>(fileName);
    if (!d->server) {
        d->server.emplace();
        d->server->setOnReady([this](pa_context* context) { d->prepare(context); });
    }
    ServerConnection::Lock lock(*d->server);
    d->file = std::move(file);
    d->position = 0;
    // Connected now, while the user is choosing, and the stream made ready
    // once the server answers; a server that is not there yet is looked for
    // again at the play.
    if (pa_context* context = d->server->readyNow())
        d->prepare(context);
    else
        d->server->connect();
}

void SoundPlayer::play()
{
    if (!d->server)
        throw SoundError(noDeviceOpen);
    ServerConnection::Lock lock(*d->server);
    if (!d->file)
        throw SoundError(noDeviceOpen);
    if (d->playing)
        return; // still playing: go on, do not start over
    d->lastError.clear();

    // The stream made ready may be gone (the server stopped since); then a new
    // one on a connection that works, and once more on a new connection if the
    // one that looked fine broke just now.
    for (int attempt = 0;; ++attempt) {
        bool fresh = false;
        pa_context* context = d->stream ? pa_stream_get_context(d->stream) : nullptr;
        if (!d->stream) {
            context = d->server->ready(fresh);
            if (!d->prepare(context)) {
                if (!d->file->seek(d->position >= d->file->frames() ? 0 : d->position))
                    cannotPlay("äänitiedostossa ei voi siirtyä.");
                cannotPlay("äänipalvelin ei ota ääntä vastaan (" + serverError(context) + ").");
            }
        }
        std::string reason;
        if (d->startPrepared(reason))
            return;
        if (attempt > 0 || fresh || pa_context_get_state(context) == PA_CONTEXT_READY)
            cannotPlay(reason);
    }
}

void SoundPlayer::close()
{
    if (!d->server)
        return;
    std::unique_ptr<SoundFile> file;
    {
        ServerConnection::Lock lock(*d->server);
        d->dropStream(false);
        file = std::move(d->file);
        d->position = 0;
    }
}

bool SoundPlayer::isOpen() const
{
    if (!d->server)
        return false;
    ServerConnection::Lock lock(*d->server);
    return d->file != nullptr;
}

bool SoundPlayer::isPlaying() const
{
    if (!d->server)
        return false;
    ServerConnection::Lock lock(*d->server);
    return d->playing;
}

std::int64_t SoundPlayer::position() const
{
    if (!d->server)
        return 0;
    ServerConnection::Lock lock(*d->server);
    return d->playedPosition();
}

std::int64_t SoundPlayer::length() const
{
    if (!d->server)
        return 0;
    ServerConnection::Lock lock(*d->server);
    return d->file ? d->file->frames() : 0;
}

std::string SoundPlayer::lastError() const
{
    if (!d->server)
        return {};
    ServerConnection::Lock lock(*d->server);
    return d->lastError;
}

} // namespace naksuri
