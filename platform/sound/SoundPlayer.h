// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

namespace naksuri {

class SoundFile;

// The sound player as the program sees it across the boundary of the sound
// module (libnaksuri-sound.so). The sound code comes in two libraries the
// program loads only when needed, not at every start: the sound files
// (libnaksuri-soundfile.so: libsndfile and the codecs behind it) when a sound
// is first chosen, the player (Qt's audio output and the sound server's
// client) when a sound first plays. Failures come back as texts, not
// exceptions, so nothing has to be thrown across those boundaries.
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

// The sound file library's entry points: opening a file (null, with the reason
// in the second argument, when it does not open) and closing it.
inline constexpr char openSoundFileSymbol[] = "naksuri_open_sound_file";
using OpenSoundFile = SoundFile* (*)(const QString& fileName, QString& error);
inline constexpr char closeSoundFileSymbol[] = "naksuri_close_sound_file";
using CloseSoundFile = void (*)(SoundFile* file);

// The player module's one entry point: a new player, owned by the caller, that
// takes over a sound file opened by the sound file library (or none: null).
inline constexpr char newSoundPlayerSymbol[] = "naksuri_new_sound_player";
using NewSoundPlayer = SoundPlayer* (*)(SoundFile* opened);

} // namespace naksuri
