// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace naksuri {

// Plays one sound file at a time through the desktop's sound server
// (PulseAudio, or PipeWire's PulseAudio server). No call waits for the
// server: what has to wait for it happens on a thread of libpulse's own. The
// file is decoded by libsndfile and streamed, never loaded whole, in its own
// channels, which the server mixes for its speakers.
//
// Thread-safe towards one calling thread: every call here takes the lock of
// the server's thread.
//
// Failing to open a file throws SoundError with the text the user reads. A
// play that cannot start says why through onCannotStart. A sound that breaks
// off once it plays (the server went away or stopped answering) just stops;
// the reason is kept in lastError(), and the next play starts from the
// beginning. While a file is open its stream waits at the server, paused and
// filled with the sound's start, so that a play starts it at once; a
// connection or stream that is lost meanwhile is made again on its own, and a
// server that is gone is looked for again, at once and then every few seconds
// at most, so that the next alarm after the server is back is as quick.
class SoundPlayer
{
public:
    SoundPlayer();
    ~SoundPlayer(); // closes the file, stopping a playing sound
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Called with the text the user reads when a play could not start: the
    // server cannot be reached, refuses the sound, or has not answered within
    // 3 s. Runs on the server's thread with the player's lock held, so it must
    // not call the player; it hands the text on to where it is shown.
    void setOnCannotStart(std::function<void(const std::string&)> onCannotStart);

    // Closes an open file first (stopping its sound), then opens fileName (as
    // the file system spells it). Throws SoundError, and then nothing is open.
    void open(const std::string& fileName);
    // From the current position to the end; returns at once. A sound at its
    // end is rewound first; one still waiting for the server to take it goes
    // on, and so does one still playing, if the server shows within the answer
    // timeout that it plays on; if the server hung instead, this play starts
    // the sound anew or says it cannot. Throws SoundError(noDeviceOpen) when
    // nothing is open. The file stays open whatever the server does.
    void play();
    void close();

    bool isOpen() const;
    // From a play until the server says it has played the last frame, or
    // until the play could not start.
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
