// SPDX-License-Identifier: MIT
#pragma once

#include <pulse/channelmap.h>

namespace naksuri {

class SoundFile;

// Where the server is to put each channel of the stream: where the file says
// its channels belong, or, for a file that does not say, where its container's
// usual order puts them (that of WAV and FLAC, or of Ogg Vorbis and Opus). The
// server mixes the channels for the speakers it has, so that a sound in the
// centre or the rear of a surround file is heard on two speakers too, and a
// mono sound on both. A stream of one channel for a file of more is mono.
pa_channel_map streamChannelMap(const SoundFile& file, int streamChannels);

} // namespace naksuri
