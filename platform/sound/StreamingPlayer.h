// SPDX-License-Identifier: MIT
#pragma once

#include "SoundFile.h"
#include "SoundPlayer.h"

#include <QObject>
#include <memory>

namespace naksuri {

// Plays one sound file at a time without blocking the event loop. The file is
// decoded by libsndfile and streamed to the default audio output, never loaded
// whole, in a format the output can take whatever the file declares. Failures
// to open or to start playing (no sound server, the device refuses) come back
// as readable texts; a sound that fails once it plays (the device is lost)
// stops, and the failure is only remembered.
class StreamingPlayer : public QObject, public SoundPlayer
{
public:
    // Takes over an already opened file, if any, as if open() had opened it.
    explicit StreamingPlayer(std::unique_ptr<SoundFile> opened = nullptr);
    ~StreamingPlayer() override;

    QString open(const QString& fileName) override;
    QString play() override;
    void close() override;

    bool isOpen() const override;
    bool isPlaying() const override;
    qint64 position() const override;
    qint64 length() const override;
    QString lastError() const override;

private:
    void start(); // throws EMCIDeviceError

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace naksuri
