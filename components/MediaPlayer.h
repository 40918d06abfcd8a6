// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace naksuri {

class SoundDevice;

// The window's media player: the sound player of sound/ under the names the
// window uses, with Qt's file names. Plays one file at a time and never waits
// for the sound server on the event loop's thread. A file that cannot be
// opened raises EMCIDeviceError with the text the user reads; a play that
// cannot start says why later, on this thread; a sound that fails once it
// plays stops, and the failure is only remembered.
class MediaPlayer : public QObject
{
public:
    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override; // closes the device, stopping a playing sound

    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    // Closes an open device first (stopping its sound), then opens fileName().
    // Afterwards no device is open if it throws.
    void open();
    // From the current position to the end, returning at once. At the end it
    // rewinds first; while still playing (or still starting) it goes on,
    // unless the sound server stopped answering meanwhile.
    // Throws "No MCI device open" when nothing is open. When the sound server
    // does not take the sound, cannotStart gets the text the user reads,
    // queued to this object's thread; the file stays open.
    void play(std::function<void(const QString&)> cannotStart = {});
    void close();

private:
    // Tests read the device's state through it (tests/support/TestProbe.h).
    friend class TestProbe;

    void makePlayer();

    QString m_fileName;
    std::function<void(const QString&)> m_cannotStart; // of the latest play
    // Made at the first open: until then no sound library is loaded.
    std::unique_ptr<SoundDevice> m_player;
};

} // namespace naksuri
