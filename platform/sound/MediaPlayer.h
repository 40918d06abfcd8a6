// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace naksuri {

// Plays one sound file at a time without blocking the event loop. The file is
// decoded by libsndfile and streamed to the default audio output, never loaded
// whole. Failures to open raise EMCIDeviceError with a readable text; failures
// while playing (no sound server, device lost) are remembered, not raised.
class MediaPlayer : public QObject
{
    Q_OBJECT

public:
    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override; // closes the device, stopping a playing sound

    QString fileName() const;
    void setFileName(const QString& fileName);

    // Closes an open device first (stopping its sound), then opens fileName().
    // Throws EMCIDeviceError; afterwards no device is open.
    void open();
    // From the current position to the end, returning at once. At the end it
    // rewinds first; while still playing it goes on. Throws EMCIDeviceError
    // "No MCI device open" when nothing is open.
    void play();
    void close();

    bool isOpen() const;
    bool isPlaying() const;
    qint64 position() const; // frames
    qint64 length() const;   // frames
    // The last failure of play or of the audio output, empty when none.
    QString lastError() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace naksuri
