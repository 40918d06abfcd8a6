// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <pulse/context.h>
#include <pulse/stream.h>
#include <string>

namespace naksuri {

class PcmConverter;
class ServerConnection;
class SoundFile;

// The alarm's stream at the server, made ahead of time: connected corked
// (paused) and filled with the sound's first second, so that a play only
// uncorks it and the alarm starts within the server's own latency. Once the
// server says it plays, the stream asks for a bigger buffer (enough for a
// busy machine, little for a hung server to play late), is fed to the end of
// the file and drained: done when the server has played the last frame, not
// when it was written.
//
// Lives on the server's thread: everything here needs the server's lock.
class ReadyStream
{
public:
    // What the stream tells its owner, on the server's thread.
    class Listener
    {
    public:
        virtual void streamFilled() = 0;  // ready at the server, holding the sound's start
        virtual void streamStarted() = 0; // the server said the uncorked stream plays
        virtual void streamEnded() = 0;   // the server played the last frame
        virtual void streamEndFailed(const std::string& serverError) = 0; // the drain failed
        // The stream failed or was ended by the server; whether its
        // connection is still up.
        virtual void streamLost(const std::string& serverError, bool connectionUp) = 0;
        virtual void timingAnswered() = 0; // the server answered askTiming()

    protected:
        ~Listener() = default;
    };

    // Connects a corked stream of the file from frame from on, without
    // waiting for the server; null, with the text the user reads in whyNot,
    // when it cannot be made.
    static std::unique_ptr<ReadyStream> make(ServerConnection& server, pa_context* context,
                                             SoundFile& file, std::int64_t from, Listener& listener,
                                             std::string& whyNot);
    // Lets go of the stream at the server. On the server's thread libpulse may
    // still hold it while it runs a callback: it is freed once that is over.
    ~ReadyStream();
    ReadyStream(const ReadyStream&) = delete;
    ReadyStream& operator=(const ReadyStream&) = delete;

    // Ready at the server and holding the sound's start (or all of a short one).
    bool filled() const;
    void start(); // uncorks it
    bool uncorked() const { return m_uncorked; }
    bool started() const { return m_started; }
    // Asks the server how far it has played; the answer comes to timingAnswered().
    void askTiming();
    // The frame of the file the server is playing; the start frame until the
    // server has said it plays. Never the last frame before the drain is done.
    std::int64_t playedFrame() const;
    pa_context* context() const;

private:
    ReadyStream(ServerConnection& server, SoundFile& file, std::int64_t from, Listener& listener);

    void feed(std::size_t bytes);
    void drainAtTheEnd();
    void grow();

    static void stateChanged(pa_stream* stream, void* self);
    static void writable(pa_stream* stream, std::size_t bytes, void* self);
    static void uncorkDone(pa_stream* stream, int success, void* self);
    static void drained(pa_stream* stream, int success, void* self);
    static void timingDone(pa_stream* stream, int success, void* self);

    ServerConnection& m_server;
    SoundFile& m_file;
    Listener& m_listener;
    pa_stream* m_stream = nullptr;
    std::unique_ptr<PcmConverter> m_converter;
    std::int64_t m_from; // file frame the stream starts from
    bool m_uncorked = false;
    bool m_started = false;
    // Operations on their way, cancelled with the stream so that none calls
    // back into it once it is gone.
    pa_operation* m_uncork = nullptr;
    pa_operation* m_timing = nullptr;
    pa_operation* m_drain = nullptr;
};

} // namespace naksuri
