// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

namespace naksuri {

// The sound player as the program sees it across the boundary of the sound
// module (libnaksuri-sound.so): the module holds the sound libraries (Qt's
// audio output, libsndfile and the codecs behind it), which the program loads
// only when a sound is first chosen, not at every start. Failures come back as
// texts, not exceptions, so nothing has to be thrown across that boundary.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default; // closes the device, stopping a playing sound

    // Closes an open device first (stopping its sound), then opens fileName.
    // Empty when it opened; otherwise why not, and no device is open.
    virtual QString open(const QString& fileName) = 0;
    // From the current position to the end, returning at once. At the end it
    // rewinds first; while still playing it goes on. Empty when the sound
    // plays; otherwise why not (noDeviceOpen when nothing is open), and the
    // file stays open.
    virtual QString play() = 0;
    virtual void close() = 0;

    virtual bool isOpen() const = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 position() const = 0; // frames
    virtual qint64 length() const = 0;   // frames
    // Why the last play broke off once started, empty when it did not.
    virtual QString lastError() const = 0;
};

// The device error of a play with nothing open.
inline constexpr char noDeviceOpen[] = "No MCI device open";

// The module's one entry point: a new player, owned by the caller.
inline constexpr char newSoundPlayerSymbol[] = "naksuri_new_sound_player";
using NewSoundPlayer = SoundPlayer* (*)();

} // namespace naksuri
