// SPDX-License-Identifier: MIT
#include "StreamingPlayer.h"

#include "EMCIDeviceError.h"
#include "PcmStream.h"
#include "SinkFormat.h"
#include "SoundFile.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>

namespace naksuri {

namespace {

// How often the end of a sound is looked for once the sink has taken the last byte.
constexpr int drainPollMs = 10;
// Beyond the sink's own buffer, how long the end may take before it is assumed.
constexpr qint64 drainSlackUSecs = 500'000;

// Why the sink failed, to follow "the alarm cannot be played:" or "the alarm broke off:".
QString sinkErrorText(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError:
        return QStringLiteral("äänilaite ei avaudu.");
    case QAudio::IOError:
        return QStringLiteral("äänilaitteelle kirjoittaminen epäonnistui.");
    case QAudio::FatalError:
        return QStringLiteral("äänilaite ei ole käytettävissä (äänipalvelin puuttuu?).");
    default:
        return QStringLiteral("äänilaitteen tuntematon virhe.");
    }
}

// A play that cannot start: the user relies on the alarm, so this is said out loud.
[[noreturn]] void cannotPlay(const QString& reason)
{
    raiseDeviceError(QStringLiteral("Hälytysääntä ei voi soittaa: %1").arg(reason));
}

} // namespace

struct StreamingPlayer::Private
{
    std::unique_ptr<SoundFile> file;
    std::unique_ptr<QAudioSink> sink;
    std::unique_ptr<PcmStream> stream;
    qint64 position = 0;  // frames, valid while not playing
    qint64 playStart = 0; // frame that the running play started from
    bool draining = false;
    quint64 generation = 0; // counts plays
    QTimer drainPoll;
    QElapsedTimer drainClock;
    QString lastError;

    qint64 playedFrames() const
    {
        const QAudioFormat format = sink->format();
        const qint64 fed = format.durationForBytes(stream->bytesDelivered());
        const qint64 heard = std::clamp<qint64>(sink->processedUSecs(), 0, fed);
        return heard * file->sampleRate() / 1'000'000;
    }

    // Stops and releases the sink and stream. The sink's destructor runs the
    // event loop, so the player is made consistent before it is deleted.
    void releaseSink()
    {
        drainPoll.stop();
        draining = false;
        std::unique_ptr<QAudioSink> oldSink = std::move(sink);
        std::unique_ptr<PcmStream> oldStream = std::move(stream);
        if (oldSink) {
            QObject::disconnect(oldSink.get(), nullptr, nullptr, nullptr);
            oldSink->stop();
        }
        oldSink.reset();
        oldStream.reset();
    }
};

StreamingPlayer::StreamingPlayer(std::unique_ptr<SoundFile> opened) : d(std::make_unique<Private>())
{
    d->file = std::move(opened);
    d->drainPoll.setInterval(drainPollMs);
    connect(&d->drainPoll, &QTimer::timeout, this, [this] {
        if (!d->sink)
            return;
        // Idle arrives while the sink's buffer still sounds: the end has come
        // once the sink has played all it was given (or clearly should have).
        const QAudioFormat format = d->sink->format();
        const qint64 fed = format.durationForBytes(d->stream->bytesDelivered());
        const qint64 limit = format.durationForBytes(d->sink->bufferSize()) + drainSlackUSecs;
        if (d->sink->processedUSecs() >= fed || d->drainClock.nsecsElapsed() / 1000 > limit) {
            d->position = d->file->frames();
            d->releaseSink();
        }
    });
}

StreamingPlayer::~StreamingPlayer()
{
    close();
}

QString StreamingPlayer::open(const QString& fileName)
{
    close();
    QString error;
    d->file = openSoundFile(fileName, error);
    d->position = 0;
    return error;
}

QString StreamingPlayer::play()
{
    if (!d->file)
        return QString::fromLatin1(noDeviceOpen);
    if (d->sink)
        return {}; // still playing: go on, do not start over
    return deviceErrorText([this] { start(); });
}

void StreamingPlayer::start()
{
    if (d->position >= d->file->frames())
        d->position = 0;
    d->lastError.clear();

    if (!d->file->seek(d->position))
        cannotPlay(QStringLiteral("äänitiedostossa ei voi siirtyä."));
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        cannotPlay(QStringLiteral("äänilaitetta ei löydy (äänipalvelin puuttuu?)."));
    const QAudioFormat format = sinkFormat(device, d->file->sampleRate(), d->file->channels());
    d->stream = std::make_unique<PcmStream>(*d->file, d->position, format);
    d->stream->open(QIODevice::ReadOnly);
    d->sink = std::make_unique<QAudioSink>(device, format);
    d->sink->start(d->stream.get());
    if (d->sink->error() != QAudio::NoError || d->sink->state() == QAudio::StoppedState) {
        const QAudio::Error error = d->sink->error();
        d->releaseSink();
        cannotPlay(sinkErrorText(error));
    }
    d->playStart = d->position;

    // Queued: the handler may delete the sink, which must not happen while it
    // is still emitting. The generation tells a late signal of an earlier sink.
    const quint64 generation = ++d->generation;
    connect(
        d->sink.get(), &QAudioSink::stateChanged, this,
        [this, generation](QAudio::State state) {
            if (generation != d->generation || !d->sink)
                return;
            if (state == QAudio::StoppedState && d->sink->error() != QAudio::NoError) {
                // Halfway through, the sound just stops: the alarm has been heard starting,
                // and no handler is running that could report it.
                d->lastError =
                    QStringLiteral("Hälytysääni katkesi: %1").arg(sinkErrorText(d->sink->error()));
                d->position = position();
                d->releaseSink();
            } else if (state == QAudio::IdleState && !d->draining) {
                // Never stop here: the last ~100 ms are still in the sink's buffer.
                d->draining = true;
                d->drainClock.start();
                d->drainPoll.start();
            }
        },
        Qt::QueuedConnection);
}

void StreamingPlayer::close()
{
    // Detached first: deleting the sink runs the event loop, and whatever runs
    // there must find the player already closed.
    const std::unique_ptr<SoundFile> file = std::move(d->file);
    d->position = 0;
    d->releaseSink();
}

bool StreamingPlayer::isOpen() const
{
    return d->file != nullptr;
}

bool StreamingPlayer::isPlaying() const
{
    return d->sink != nullptr;
}

qint64 StreamingPlayer::position() const
{
    if (!d->sink)
        return d->position;
    // Only the end of the drain counts as the end of the sound.
    return std::min(d->playStart + d->playedFrames(), d->file->frames() - 1);
}

qint64 StreamingPlayer::length() const
{
    return d->file ? d->file->frames() : 0;
}

QString StreamingPlayer::lastError() const
{
    return d->lastError;
}

} // namespace naksuri
