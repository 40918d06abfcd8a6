// SPDX-License-Identifier: MIT
#include "SoundPlayer.h"

#include "HangWatch.h"
#include "PlayPhase.h"
#include "ReadyStream.h"
#include "RetrySchedule.h"
#include "ServerConnection.h"
#include "ServerTexts.h"
#include "SoundError.h"
#include "SoundFile.h"

#include <optional>
#include <utility>

namespace naksuri {

// The sound is streamed to the server ahead of time (ReadyStream): as soon as
// a file is open and the server is there, a stream is made ready, so that a
// play only uncorks it. After a play the next one is made ready.
//
// A play that finds no stream ready (the server was away, or is slow) does not
// wait for it: it goes on on the server's thread, connecting and making the
// stream there, and reports a failure through onCannotStart.
//
// Whenever the stream or the connection is lost while a file is open (the
// server restarted, hung, or broke the sound off), a new one is made at once,
// beside whatever else happens, so that the next alarm again only uncorks.
//
// A server that hangs while the sound plays never says so (HangWatch); after
// the answer timeout without an answer the player lets go of the stream and
// the whole connection, so that a server that runs again does not play on
// where it stopped. (What it already held is out of reach: no request gets
// to a stopped server, and libpulse takes no written sound back; PulseAudio
// may render it as it resumes, before it sees the connection closed, which is
// why the playing stream keeps no more there than a busy machine needs.) A play
// that comes meanwhile counts as the sound that plays only once the server
// answers; otherwise it is a new alarm, played from the start on a new
// connection, or the error box at the answer timeout.
struct SoundPlayer::Impl final : ReadyStream::Listener
{
    std::unique_ptr<SoundFile> file;
    // Made with the first open and kept: the server's thread runs from then on.
    std::optional<ServerConnection> server;
    std::optional<HangWatch> watch;
    std::function<void(const std::string&)> onCannotStart;

    PlayPhase phase = PlayPhase::Idle;
    // The stream, made ready corked, then playing until the server has drained it.
    std::unique_ptr<ReadyStream> stream;
    // Once: a connection that was up when the play began broke since (the
    // server restarted), so a new one is tried before giving up.
    bool mayReconnect = false;
    // When the latest play gives up, the server not answering: by then its
    // sound has not started, or the server has not shown that the sound it
    // was playing goes on.
    pa_time_event* deadline = nullptr;

    // The next try to connect, or to make the stream for the next alarm.
    pa_time_event* retry = nullptr;
    int failedTries = 0; // since the last connection came up

    std::int64_t position = 0; // file frames, while nothing plays
    std::string lastError;

    void startServer();
    void enter(PlayEvent event) { phase = nextPhase(phase, event); }
    // Makes a corked stream ready from the position, without waiting for the
    // server. False, with the reason in whyNot, when it cannot be made.
    bool prepare(pa_context* context, std::string* whyNot = nullptr);
    void dropStream();
    void serverChanged();
    void play();
    // Moves a waiting play on as far as the server has come.
    void advance();
    void start(); // uncorks the ready stream
    void waitForTheServer();
    void serverDoesNotAnswer();
    void giveUp(const std::string& reason);
    // The sound broke off once it played (lost, or the server hung).
    void breakOff(PlayEvent event, const std::string& reason);
    void serverHung();
    // Makes the stream for the next alarm again, connecting first if need be.
    void keepReady();
    std::int64_t playedPosition() const;

    void streamFilled() override;
    void streamStarted() override;
    void streamEnded() override;
    void streamEndFailed(const std::string& serverError) override;
    void streamLost(const std::string& serverError, bool connectionUp) override;
    void timingAnswered() override;
};

void SoundPlayer::Impl::startServer()
{
    server.emplace();
    server->setOnChange([this] { serverChanged(); });
    watch.emplace(*server, HangWatch::Calls{
                               .ask = [this] { stream->askTiming(); },
                               .hung = [this] { serverHung(); },
                               .answeredSince =
                                   [this] {
                                       // The server is there and plays the
                                       // sound: the play goes on with it.
                                       enter(PlayEvent::Answered);
                                       server->cancel(deadline);
                                   },
                           });
}

bool SoundPlayer::Impl::prepare(pa_context* context, std::string* whyNot)
{
    if (!file || stream)
        return stream != nullptr;
    std::string reason;
    stream = ReadyStream::make(*server, context, *file, position >= file->frames() ? 0 : position,
                               *this, reason);
    if (!stream && whyNot)
        *whyNot = reason;
    return stream != nullptr;
}

void SoundPlayer::Impl::dropStream()
{
    watch->stop();
    stream.reset();
}

void SoundPlayer::Impl::serverChanged()
{
    // A connection that came up gets the stream for the next alarm at once;
    // one that broke or could not be made is tried again.
    if (pa_context* context = server->readyNow()) {
        failedTries = 0;
        prepare(context);
    } else if (!server->connecting()) {
        keepReady();
    }
    // A waiting play looks again once libpulse is done with the connection.
    if (phase == PlayPhase::Waiting)
        server->soon([this] { advance(); });
}

void SoundPlayer::Impl::play()
{
    const PlayPhase before = phase;
    enter(PlayEvent::Play);
    if (before == PlayPhase::Playing) {
        // Still playing: it goes on, not starting over, as long as the server
        // shows it is there; if it hung, this alarm starts anew or says so.
        watch->mark();
        waitForTheServer();
    }
    if (before != PlayPhase::Idle)
        return; // about to play or playing: it will, or goes on
    lastError.clear();
    if (position >= file->frames())
        position = 0; // played to its end: from the start again
    mayReconnect = server->readyNow() != nullptr;
    if (stream && stream->filled()) {
        enter(PlayEvent::StreamFilled);
        start();
        return;
    }
    // The stream made ready is not there (yet): the server was away, or is
    // slow. The rest happens on the server's thread.
    if (!server->readyNow() && !server->connecting())
        server->connect();
    waitForTheServer();
    server->soon([this] { advance(); });
}

void SoundPlayer::Impl::advance()
{
    if (phase != PlayPhase::Waiting)
        return;
    if (stream) {
        // Still coming up otherwise: its first fill brings the play back here.
        if (stream->filled())
            streamFilled();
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

void SoundPlayer::Impl::streamFilled()
{
    if (phase != PlayPhase::Waiting)
        return;
    enter(PlayEvent::StreamFilled);
    start();
}

void SoundPlayer::Impl::start()
{
    stream->start();
    // A server that hangs now never says so: the play gives up as when it
    // waited for the stream, within the same time from the play.
    waitForTheServer();
}

void SoundPlayer::Impl::streamStarted()
{
    enter(PlayEvent::Started);
    server->cancel(deadline);
    watch->start();
}

void SoundPlayer::Impl::waitForTheServer()
{
    if (!deadline)
        deadline =
            server->after(ServerConnection::answerTimeout, [this] { serverDoesNotAnswer(); });
}

void SoundPlayer::Impl::serverDoesNotAnswer()
{
    enter(PlayEvent::NoAnswer);
    server->cancel(deadline);
    dropStream();
    // The whole connection goes, also one that libpulse still takes for up:
    // the server that runs again finds it closed and ends the stream, so
    // that it does not play this alarm late. A new one is on its way at
    // once, and comes up when the server runs again.
    server->drop();
    if (onCannotStart)
        onCannotStart(cannotPlay(serverNotAnswering));
    keepReady();
}

void SoundPlayer::Impl::giveUp(const std::string& reason)
{
    enter(PlayEvent::GaveUp);
    server->cancel(deadline);
    dropStream();
    if (onCannotStart)
        onCannotStart(cannotPlay(reason));
    keepReady();
}

void SoundPlayer::Impl::streamEnded()
{
    enter(PlayEvent::Ended);
    position = file->frames();
    failedTries = 0;
    // A play that came meanwhile was this sound: the server played it.
    server->cancel(deadline);
    pa_context* context = stream->context();
    dropStream();
    prepare(context); // for the next alarm, from the start
}

void SoundPlayer::Impl::streamEndFailed(const std::string& serverError)
{
    breakOff(PlayEvent::StreamLost, "äänipalvelin ei soittanut loppuun (" + serverError + ").");
}

void SoundPlayer::Impl::breakOff(PlayEvent event, const std::string& reason)
{
    const bool alarmDue = phase == PlayPhase::PlayingAlarmDue;
    enter(event);
    // The next alarm is heard whole, not the rest of one cut off.
    position = 0;
    dropStream();
    if (alarmDue) {
        // A play came after this sound began, and the server never showed it
        // went on: that alarm gets a sound of its own, from the start, before
        // its deadline or not at all.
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
    dropStream();
    server->drop();
    breakOff(PlayEvent::Hung, serverNotAnswering);
}

void SoundPlayer::Impl::streamLost(const std::string& serverError, bool connectionUp)
{
    if (phase == PlayPhase::Playing || phase == PlayPhase::PlayingAlarmDue) {
        breakOff(PlayEvent::StreamLost, "äänipalvelin lakkasi vastaamasta (" + serverError + ").");
        return;
    }
    if (phase == PlayPhase::Starting) {
        // The server went before it said the stream plays (it stopped just as
        // the alarm came): the play has not begun, and waits on.
        enter(PlayEvent::StreamLost);
        waitForTheServer();
        server->soon([this] { advance(); });
    }
    // A stream made ready goes quietly: the next play makes a new one. One
    // that a waiting play needs was refused, unless the whole connection
    // broke, which the connection's own news deals with.
    const bool refused = phase == PlayPhase::Waiting && connectionUp;
    dropStream();
    if (refused)
        giveUp(serverRefuses(serverError));
    else
        keepReady();
}

void SoundPlayer::Impl::timingAnswered()
{
    watch->answered();
}

void SoundPlayer::Impl::keepReady()
{
    if (!file || stream || phase == PlayPhase::Waiting || retry)
        return;
    const auto delay = retryDelay(failedTries);
    failedTries = std::min(failedTries + 1, 10);
    // Never from here: this may run inside libpulse's callback of the
    // connection or stream that is lost.
    retry = server->after(pa_usec_t(delay.count()) * PA_USEC_PER_MSEC, [this] {
        server->cancel(retry);
        if (!file || stream || phase == PlayPhase::Waiting)
            return;
        if (pa_context* context = server->readyNow())
            prepare(context); // how it goes comes back through the stream's state
        else if (!server->connecting())
            server->connect(); // and this through the connection's
    });
}

std::int64_t SoundPlayer::Impl::playedPosition() const
{
    if (!stream || !stream->uncorked())
        return position;
    return stream->playedFrame();
}

SoundPlayer::SoundPlayer() : d(std::make_unique<Impl>()) {}

SoundPlayer::~SoundPlayer()
{
    close();
    d->watch.reset();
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
    if (!d->server)
        d->startServer();
    ServerConnection::Lock lock(*d->server);
    d->file = std::move(file);
    d->position = 0;
    d->failedTries = 0;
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
    d->play();
}

void SoundPlayer::close()
{
    if (!d->server)
        return;
    std::unique_ptr<SoundFile> file;
    {
        ServerConnection::Lock lock(*d->server);
        d->enter(PlayEvent::Closed);
        d->server->cancel(d->deadline);
        d->dropStream();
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
    return d->phase != PlayPhase::Idle;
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
