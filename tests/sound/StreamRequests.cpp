// SPDX-License-Identifier: MIT
#include "StreamRequests.h"

#include <mutex>
#include <pulse/stream.h>

namespace streamrequests {
namespace {

// Stands between the sound library and libpulse, noting what each wrapped call asks for before
// passing it on unchanged. Connecting a stream makes it the current one and clears the record;
// writes, uncorking and buffer requests then count if they are for that stream. The lock guards
// all the state here, because the calls and the tests' reads may come from different threads.
std::mutex lock;
// Compared with other pointers and never followed, so it may outlast its stream.
pa_stream* current = nullptr; // the stream connected last
Stream recorded;
int count = 0;

// Depends on the stream's sample format: 32000 bytes of 16-bit mono at 16000 Hz are one second.
std::chrono::microseconds duration(pa_stream* stream, std::size_t bytes)
{
    return std::chrono::microseconds(pa_bytes_to_usec(bytes, pa_stream_get_sample_spec(stream)));
}

} // namespace

Stream latest()
{
    std::lock_guard guard(lock);
    return recorded;
}

int connected()
{
    std::lock_guard guard(lock);
    return count;
}

// With no current stream, calls on one connected earlier are ignored until the next connect.
void forget()
{
    std::lock_guard guard(lock);
    current = nullptr;
    recorded = {};
    count = 0;
}

} // namespace streamrequests

using namespace streamrequests;

// The real calls, and the wrappers the linker puts in their place.
extern "C" {
int __real_pa_stream_connect_playback(pa_stream*, const char*, const pa_buffer_attr*,
                                      pa_stream_flags_t, const pa_cvolume*, pa_stream*);
int __real_pa_stream_write(pa_stream*, const void*, size_t, pa_free_cb_t, int64_t, pa_seek_mode_t);
pa_operation* __real_pa_stream_cork(pa_stream*, int, pa_stream_success_cb_t, void*);
pa_operation* __real_pa_stream_set_buffer_attr(pa_stream*, const pa_buffer_attr*,
                                               pa_stream_success_cb_t, void*);

int __wrap_pa_stream_connect_playback(pa_stream* stream, const char* device,
                                      const pa_buffer_attr* attr, pa_stream_flags_t flags,
                                      const pa_cvolume* volume, pa_stream* syncStream)
{
    {
        // Noted before the real call, so that whatever the call sets off already finds the new
        // stream current. The block ends first, so libpulse is never entered with the lock held.
        std::lock_guard guard(lock);
        current = stream;
        recorded = {};
        if (attr)
            recorded.connectTarget = duration(stream, attr->tlength);
        ++count;
    }
    return __real_pa_stream_connect_playback(stream, device, attr, flags, volume, syncStream);
}

int __wrap_pa_stream_write(pa_stream* stream, const void* data, size_t bytes, pa_free_cb_t free,
                           int64_t offset, pa_seek_mode_t seek)
{
    {
        std::lock_guard guard(lock);
        // Adds up the sound queued before playing starts; later writes leave the sum as it is.
        if (stream == current && !recorded.uncorked)
            recorded.writtenWhileCorked += duration(stream, bytes);
    }
    return __real_pa_stream_write(stream, data, bytes, free, offset, seek);
}

pa_operation* __wrap_pa_stream_cork(pa_stream* stream, int corked, pa_stream_success_cb_t done,
                                    void* userdata)
{
    {
        std::lock_guard guard(lock);
        // Corking again does not clear the flag, so it marks the first start and not the present
        // state.
        if (stream == current && !corked)
            recorded.uncorked = true;
    }
    return __real_pa_stream_cork(stream, corked, done, userdata);
}

pa_operation* __wrap_pa_stream_set_buffer_attr(pa_stream* stream, const pa_buffer_attr* attr,
                                               pa_stream_success_cb_t done, void* userdata)
{
    {
        std::lock_guard guard(lock);
        // Requests made before uncorking are passed on but not noted. A later one replaces an
        // earlier one.
        if (stream == current && recorded.uncorked)
            recorded.playingTarget = duration(stream, attr->tlength);
    }
    return __real_pa_stream_set_buffer_attr(stream, attr, done, userdata);
}
}
