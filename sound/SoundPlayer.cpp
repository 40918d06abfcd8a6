// SPDX-License-Identifier: MIT
#include "SoundPlayer.h"

#include "PcmConverter.h"
#include "ServerConnection.h"
#include "SoundError.h"
#include "SoundFile.h"
#include "StreamChannelMap.h"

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
// What the server keeps buffered once the sound plays, from then on: on a busy
// machine the sound thread may not run for a good part of a second, and the
// server must not run dry meanwhile (a hole in the sound, the rest played late).
constexpr pa_usec_t playingBuffer = 2000 * PA_USEC_PER_MSEC;
// Of which the server's output plays ahead, at most.
constexpr pa_usec_t playingOutputLatency = 100 * PA_USEC_PER_MSEC;
// While the sound plays the server is asked this often whether it still
// plays it: a server that hangs says nothing, and its clock is all we hear.
constexpr pa_usec_t checkInterval = 1000 * PA_USEC_PER_MSEC;
// Checks in a row without an answer after which the server counts as hung:
// the answer timeout, counted in checks.
constexpr int silentChecksForHung = int(ServerConnection::answerTimeout / checkInterval);
// Looking for a server that went away: at once, then ever more rarely, up to
// this often, and only while a sound is chosen and no connection is up.
constexpr pa_usec_t firstRetry = 250 * PA_USEC_PER_MSEC;
constexpr pa_usec_t slowestRetry = 2000 * PA_USEC_PER_MSEC;

std::string serverError(pa_context* context)
{
    return pa_strerror(pa_context_errno(context));
}

} // namespace

// The sound is streamed to the server ahead of time: as soon as a file is open
// and the server is there, a stream is made, corked (paused), and filled with
// the sound's first second. A play only uncorks it, so the alarm starts within
// the server's own latency; setting up a stream takes the server tens of
// milliseconds (PipeWire's session manager links it to the sink), which the
// alarm would otherwise wait for. After a play the next one is made ready.
//
// A play that finds no stream ready (the server was away, or is slow) does not
// wait for it: it goes on on the server's thread, connecting and making the
// stream there, and reports a failure through onCannotStart.
//
// Whenever the stream or the connection is lost while a file is open (the
// server restarted, hung, or broke the sound off), a new one is made at once,
// beside whatever else happens, so that the next alarm again only uncorks.
//
// A server that hangs while the sound plays never says so; the player asks it
// every second how far it has played, and after the answer timeout without an
// answer it lets go of the stream and the whole connection, so that a server
// that runs again throws the sound away instead of playing it late. A play that
// comes meanwhile counts as the sound that plays only once the server answers;
// otherwise it is a new alarm, played from the start on a new connection, or
// the error box at the answer timeout.
struct SoundPlayer::Impl
{
    std::unique_ptr<SoundFile> file;
    // Made with the first open and kept: the server's thread runs from then on.
    std::optional<ServerConnection> server;
    std::function<void(const std::string&)> onCannotStart;

    // The stream, made ready corked, then playing until the server has drained it.
    pa_stream* stream = nullptr;
    std::unique_ptr<PcmConverter> converter;
    bool playing = false; // uncorked
    // The server has said that the stream plays: from then on a failure
    // breaks the sound off. Before, the alarm has not begun.
    bool confirmed = false;
    pa_operation* drain = nullptr;
    std::int64_t streamStart = 0; // file frame the stream starts from

    // A play waiting for the server to take the sound.
    bool waiting = false;
    // Once: a connection that was up when the play began broke since (the
    // server restarted), so a new one is tried before giving up.
    bool mayReconnect = false;
    // When the latest play gives up, the server not answering: by then its
    // sound has not started, or the server has not shown that the sound it
    // was playing goes on.
    pa_time_event* deadline = nullptr;

    // While the sound plays: is the server still there?
    pa_time_event* watchdog = nullptr;
    bool asked = false; // a question on its way, unanswered
    int silentChecks = 0;
    // A play came while the sound played: it is that sound, if the server
    // answers a question asked after it.
    bool alarmDue = false;
    bool askedSinceDue = false;

    // The next try to connect, or to make the stream for the next alarm.
    pa_time_event* retry = nullptr;
    int retries = 0; // since the last connection came up

    std::int64_t position = 0; // file frames, while nothing plays
    std::string lastError;

    // Makes a corked stream ready from the position, without waiting for the
    // server. False, with the reason in whyNot, when it cannot be made.
    bool prepare(pa_context* context, std::string* whyNot = nullptr);
    void serverChanged();
    // Moves a waiting play on as far as the server has come.
    void advance();
    // Whether the ready stream holds the sound's start.
    bool prefilled() const;
    void start(); // uncorks the ready stream
    void waitForTheServer();
    void stopWaiting();
    void giveUp(const std::string& reason);
    void feed(std::size_t bytes);
    void drainAtTheEnd();
    void finish(); // the server has played the last frame
    void breakOff(const std::string& reason);
    void serverHung();
    void dropStream(bool inCallback);
    void checkOnTheServer();
    void ask();
    void answered();
    void serverDoesNotAnswer();
    // Makes the stream for the next alarm again, connecting first if need be.
    void keepReady();
    std::int64_t playedPosition() const;

    static void streamStateChanged(pa_stream* stream, void* self);
    static void writable(pa_stream* stream, std::size_t bytes, void* self);
    static void drained(pa_stream* stream, int success, void* self);
    static void timingAnswered(pa_stream* stream, int success, void* self);
};

bool SoundPlayer::Impl::prepare(pa_context* context, std::string* whyNot)
{
    if (!file || stream)
        return stream != nullptr;
    const auto fail = [whyNot](std::string reason) {
        if (whyNot)
            *whyNot = std::move(reason);
        return false;
    };
    streamStart = position >= file->frames() ? 0 : position;
    if (!file->seek(streamStart))
        return fail("äänitiedostossa ei voi siirtyä.");
    const StreamFormat format = streamFormat(file->sampleRate(), file->channels());
    const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, std::uint32_t(format.rate),
                                      std::uint8_t(format.channels)};
    const pa_channel_map channels = streamChannelMap(*file, format.channels);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, mediaRole);
    stream = pa_stream_new_with_proplist(context, streamName, &sampleFormat, &channels, properties);
    pa_proplist_free(properties);
    if (!stream)
        return fail("äänipalvelin ei ota ääntä vastaan (" + serverError(context) + ").");
    converter = std::make_unique<PcmConverter>(*file, streamStart, format);
    pa_stream_set_state_callback(stream, streamStateChanged, this);
    pa_stream_set_write_callback(stream, writable, this);

    const auto unset = std::uint32_t(-1); // the server's choice
    pa_buffer_attr buffer{.maxlength = unset,
                          .tlength = std::uint32_t(pa_usec_to_bytes(startBuffer, &sampleFormat)),
                          .prebuf = unset,
                          .minreq = unset,
                          .fragsize = unset};
    const auto flags =
        pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY |
                          PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(stream, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        const std::string reason = serverError(context);
        dropStream(false);
        return fail("äänipalvelin ei ota ääntä vastaan (" + reason + ").");
    }
    return true;
}

void SoundPlayer::Impl::serverChanged()
{
    // A connection that came up gets the stream for the next alarm at once;
    // one that broke or could not be made is tried again.
    if (pa_context* context = server->readyNow()) {
        retries = 0;
        prepare(context);
    } else if (!server->connecting()) {
        keepReady();
    }
    // A waiting play looks again once libpulse is done with the connection.
    if (waiting)
        server->soon([this] { advance(); });
}

void SoundPlayer::Impl::advance()
{
    if (!waiting)
        return;
    if (stream) {
        // Still coming up otherwise: its first fill brings the play back here.
        if (prefilled())
            start();
        return;
    }
    if (pa_context* context = server->readyNow()) {
        std::string whyNot;
        if (!prepare(context, &whyNot))
            giveUp(whyNot);
        return;
    }
    if (server->connecting())
        return;
    if (mayReconnect) {
        mayReconnect = false;
        server->connect();
        return;
    }
    giveUp("äänipalvelimeen ei saada yhteyttä (" + std::string(server->errorText()) + ").");
}

bool SoundPlayer::Impl::prefilled() const
{
    return stream && pa_stream_get_state(stream) == PA_STREAM_READY &&
           (converter->delivered() > 0 || converter->atEnd());
}

void SoundPlayer::Impl::start()
{
    waiting = false;
    pa_operation* uncork = pa_stream_cork(
        stream, 0,
        [](pa_stream* stream, int success, void* self) {
            auto* d = static_cast<Impl*>(self);
            if (stream != d->stream || !success)
                return;
            d->confirmed = true;
            d->server->cancel(d->deadline);
            d->server->cancel(d->watchdog);
            d->watchdog = d->server->after(checkInterval, [d] { d->checkOnTheServer(); });
            // Only the start had to be quick; from now on the server keeps
            // plenty. Asked for once it plays, so that it does not hold up the
            // start. The server splits what it keeps between its output and
            // the stream, less twice the least it asks for at a time; asking
            // for big pieces keeps its output's latency short (the end of the
            // sound is reported within it) and the plenty in the stream.
            const pa_sample_spec* format = pa_stream_get_sample_spec(stream);
            pa_buffer_attr buffer = *pa_stream_get_buffer_attr(stream);
            buffer.maxlength = std::uint32_t(-1);
            buffer.tlength = std::uint32_t(pa_usec_to_bytes(playingBuffer, format));
            buffer.minreq =
                std::uint32_t(pa_usec_to_bytes((playingBuffer - playingOutputLatency) / 2, format));
            pa_operation* grow = pa_stream_set_buffer_attr(stream, &buffer, nullptr, nullptr);
            if (grow)
                pa_operation_unref(grow);
        },
        this);
    if (uncork)
        pa_operation_unref(uncork);
    // A server that hangs now never says so: the play gives up as when it
    // waited for the stream, within the same time from the play.
    waitForTheServer();
    playing = true;
    drainAtTheEnd(); // a sound shorter than the prefill is all there already
}

void SoundPlayer::Impl::waitForTheServer()
{
    if (!deadline)
        deadline =
            server->after(ServerConnection::answerTimeout, [this] { serverDoesNotAnswer(); });
}

void SoundPlayer::Impl::serverDoesNotAnswer()
{
    stopWaiting();
    alarmDue = false;
    dropStream(true);
    // The whole connection goes, also one that libpulse still takes for up:
    // the server that runs again finds it closed and throws away what it
    // held, so nothing of this play sounds late. A new one is on its way at
    // once, and comes up when the server runs again.
    server->drop();
    if (onCannotStart)
        onCannotStart(cannotPlay("äänipalvelin ei vastaa."));
    keepReady();
}

void SoundPlayer::Impl::stopWaiting()
{
    waiting = false;
    server->cancel(deadline);
}

void SoundPlayer::Impl::giveUp(const std::string& reason)
{
    stopWaiting();
    dropStream(true);
    if (onCannotStart)
        onCannotStart(cannotPlay(reason));
    keepReady();
}

void SoundPlayer::Impl::feed(std::size_t bytes)
{
    const int frameBytes = converter->format().bytesPerFrame();
    if (!playing) {
        // As much of the prefill as the server's queue takes (a second of many
        // channels at a high rate is more than its default 4 MiB).
        const std::size_t wanted =
            std::min<std::size_t>(pa_usec_to_bytes(prefill, pa_stream_get_sample_spec(stream)),
                                  pa_stream_get_buffer_attr(stream)->maxlength);
        const std::size_t held = std::size_t(converter->delivered()) * std::size_t(frameBytes);
        bytes = std::max(bytes, wanted - std::min(wanted, held));
    }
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
    // A play that waited for the stream starts once the server holds the
    // sound's start: uncorked empty, PulseAudio skips the first tens of
    // milliseconds of what comes after.
    if (waiting && prefilled())
        start();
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
    retries = 0;
    // A play that came meanwhile was this sound: the server played it.
    if (alarmDue) {
        alarmDue = false;
        server->cancel(deadline);
    }
    pa_context* context = pa_stream_get_context(stream);
    dropStream(true);
    prepare(context); // for the next alarm, from the start
}

void SoundPlayer::Impl::breakOff(const std::string& reason)
{
    // The next alarm is heard whole, not the rest of one cut off.
    position = 0;
    dropStream(true);
    if (alarmDue) {
        // A play came after this sound began, and the server never showed it
        // went on: that alarm gets a sound of its own, from the start, before
        // its deadline or not at all.
        alarmDue = false;
        waiting = true;
        mayReconnect = true;
        server->soon([this] { advance(); });
        return;
    }
    lastError = "Hälytysääni katkesi: " + reason;
    keepReady();
}

void SoundPlayer::Impl::serverHung()
{
    // Stream and connection both: the server must find them gone when it runs
    // again, not play the rest late (see serverDoesNotAnswer).
    const std::string reason = "äänipalvelin ei vastaa.";
    dropStream(true);
    server->drop();
    breakOff(reason);
}

void SoundPlayer::Impl::checkOnTheServer()
{
    server->cancel(watchdog);
    if (!playing || !confirmed)
        return;
    if (asked && ++silentChecks >= silentChecksForHung) {
        serverHung();
        return;
    }
    if (!asked)
        ask();
    watchdog = server->after(checkInterval, [this] { checkOnTheServer(); });
}

void SoundPlayer::Impl::ask()
{
    asked = true;
    silentChecks = 0;
    askedSinceDue = alarmDue;
    pa_operation* question = pa_stream_update_timing_info(stream, timingAnswered, this);
    if (question)
        pa_operation_unref(question);
}

void SoundPlayer::Impl::answered()
{
    asked = false;
    if (!alarmDue)
        return;
    if (askedSinceDue) {
        // The server is there and plays the sound: the play goes on with it.
        alarmDue = false;
        server->cancel(deadline);
    } else {
        ask(); // that answer may be from before the play
    }
}

void SoundPlayer::Impl::keepReady()
{
    if (!file || stream || waiting || retry)
        return;
    const pa_usec_t delay =
        retries == 0 ? 0 : std::min(firstRetry << std::min(retries - 1, 8), slowestRetry);
    retries = std::min(retries + 1, 10);
    // Never from here: this may run inside libpulse's callback of the
    // connection or stream that is lost.
    retry = server->after(delay, [this] {
        server->cancel(retry);
        if (!file || stream || waiting)
            return;
        if (pa_context* context = server->readyNow())
            prepare(context); // how it goes comes back through the stream's state
        else if (!server->connecting())
            server->connect(); // and this through the connection's
    });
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
        // libpulse may still hold the stream while it runs our callback: let
        // go of it once the callback has returned.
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
    confirmed = false;
    server->cancel(watchdog);
    asked = false;
    silentChecks = 0;
}

std::int64_t SoundPlayer::Impl::playedPosition() const
{
    if (!playing)
        return position;
    if (!confirmed)
        return streamStart; // the time libpulse interpolates does not count yet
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
        pa_context* context = pa_stream_get_context(stream);
        if (d->playing && d->confirmed) {
            d->breakOff("äänipalvelin lakkasi vastaamasta (" + serverError(context) + ").");
            return;
        }
        if (d->playing) {
            // The server went before it said the stream plays (it stopped
            // just as the alarm came): the play has not begun, and waits on.
            d->playing = false;
            d->waiting = true;
            d->waitForTheServer();
            d->server->soon([d] { d->advance(); });
        }
        // A stream made ready goes quietly: the next play makes a new one. One
        // that a waiting play needs was refused, unless the whole connection
        // broke, which the connection's own news deals with.
        const bool refused = d->waiting && pa_context_get_state(context) == PA_CONTEXT_READY;
        const std::string reason =
            "äänipalvelin ei ota ääntä vastaan (" + serverError(context) + ").";
        d->dropStream(true);
        if (refused)
            d->giveUp(reason);
        else
            d->keepReady();
    }
}

void SoundPlayer::Impl::writable(pa_stream*, std::size_t bytes, void* self)
{
    static_cast<Impl*>(self)->feed(bytes);
}

void SoundPlayer::Impl::timingAnswered(pa_stream* stream, int, void* self)
{
    auto* d = static_cast<Impl*>(self);
    if (stream == d->stream)
        d->answered();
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

void SoundPlayer::setOnCannotStart(std::function<void(const std::string&)> onCannotStart)
{
    if (d->server) {
        ServerConnection::Lock lock(*d->server);
        d->onCannotStart = std::move(onCannotStart);
    } else {
        d->onCannotStart = std::move(onCannotStart);
    }
}

void SoundPlayer::open(const std::string& fileName)
{
    close();
    auto file = std::make_unique<SoundFile>(fileName);
    if (!d->server) {
        d->server.emplace();
        d->server->setOnChange([this] { d->serverChanged(); });
    }
    ServerConnection::Lock lock(*d->server);
    d->file = std::move(file);
    d->position = 0;
    d->retries = 0;
    // Connected now, while the user is choosing, and the stream made ready
    // once the server answers; a server that is not there yet is looked for
    // again.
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
    if (d->waiting)
        return; // about to play: it will
    if (d->playing) {
        // Still playing: it goes on, not starting over, as long as the server
        // shows it is there; if it hung, this alarm starts anew or says so.
        if (d->confirmed && !d->alarmDue) {
            d->alarmDue = true;
            if (!d->asked)
                d->ask();
            d->waitForTheServer();
        }
        return;
    }
    d->lastError.clear();
    if (d->position >= d->file->frames())
        d->position = 0; // played to its end: from the start again
    d->mayReconnect = d->server->readyNow() != nullptr;
    if (d->prefilled()) {
        d->start();
        return;
    }
    // The stream made ready is not there (yet): the server was away, or is
    // slow. The rest happens on the server's thread.
    d->waiting = true;
    if (!d->server->readyNow() && !d->server->connecting())
        d->server->connect();
    d->waitForTheServer();
    d->server->soon([this] { d->advance(); });
}

void SoundPlayer::close()
{
    if (!d->server)
        return;
    std::unique_ptr<SoundFile> file;
    {
        ServerConnection::Lock lock(*d->server);
        d->stopWaiting();
        d->alarmDue = false;
        d->dropStream(false);
        d->server->cancel(d->retry);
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
    return d->playing || d->waiting;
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
