// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace naksuri {

// Plays one sound file at a time through the desktop's sound server
// (PulseAudio, or PipeWire's PulseAudio server), without blocking the caller.
// The file is decoded by libsndfile and streamed, never loaded whole.
//
// Thread-safe towards one calling thread: the server is served on a thread of
// libpulse's own, and every call here takes its lock.
//
// Failures to open a file or to start playing throw SoundError with the text
// the user reads. A sound that breaks off once it plays (the server went away)
// just stops; the reason is kept in lastError(). A connection to the server is
// made when a sound is chosen, and made again whenever a play finds the last
// one broken, so a server that comes back is used again. While a file is open
// its stream waits at the server, paused and filled with the sound's start, so
// that a play starts it at once.
class SoundPlayer
{
public:
    SoundPlayer();
    ~SoundPlayer(); // closes the file, stopping a playing sound
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Closes an open file first (stopping its sound), then opens fileName (as
    // the file system spells it). Throws SoundError, and then nothing is open.
    void open(const std::string& fileName);
    // From the current position to the end, returning once the server has
    // taken the stream. A sound at its end is rewound first; one still playing
    // goes on. Throws SoundError: noDeviceOpen when nothing is open, or why the
    // server would not play it; the file stays open either way.
    void play();
    void close();

    bool isOpen() const;
    // Until the server says it has played the last frame.
    bool isPlaying() const;
    std::int64_t position() const; // frames of the file
    std::int64_t length() const;   // frames of the file
    // Why the last play broke off once started, empty when it did not.
    std::string lastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace naksuri
