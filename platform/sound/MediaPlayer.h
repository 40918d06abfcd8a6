// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace naksuri {

// Plays one sound file at a time without blocking the event loop. The file is
// decoded by libsndfile and streamed to the default audio output, never loaded
// whole, in a format the output can take whatever the file declares. Failures
// to open or to start playing (no sound server, the device refuses) raise
// EMCIDeviceError with a readable text; a sound that fails once it plays (the
// device is lost) stops, and the failure is only remembered.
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
    // "No MCI device open" when nothing is open, and when the sound cannot be
    // started; the file stays open either way.
    void play();
    void close();

    bool isOpen() const;
    bool isPlaying() const;
    qint64 position() const; // frames
    qint64 length() const;   // frames
    // Why the last play broke off once started, empty when it did not.
    QString lastError() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace naksuri
