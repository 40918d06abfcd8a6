// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace naksuri {

// The sound player of sound/ as the media player reaches it: through virtual
// calls into a module of its own (soundmodule/), loaded when the first sound
// is chosen. Start-up then neither loads nor links libsndfile with its codecs
// and the sound server's client, which a run without a chosen sound never
// uses. The calls are SoundPlayer's, and so are their errors (SoundError).
class SoundDevice
{
public:
    virtual ~SoundDevice() = default;

    virtual void setOnCannotStart(std::function<void(const std::string&)> onCannotStart) = 0;
    virtual void open(const std::string& fileName) = 0;
    virtual void play() = 0;
    virtual void close() = 0;

    // Where the player stands, as SoundPlayer tells it. The window never asks:
    // tests read it (tests/support/TestProbe.h), so it crosses into the module
    // as one call.
    struct Status
    {
        bool open = false;
        bool playing = false;
        std::int64_t position = 0; // frames
        std::int64_t length = 0;   // frames
        std::string lastError;     // why the last play broke off once started
    };
    virtual Status status() const = 0;

    // A new player from the module, loaded on the first call. Throws
    // SoundError, with the reason, when the module cannot be loaded.
    static std::unique_ptr<SoundDevice> load();
};

// The module's one entry point; the caller owns what it returns.
using MakeSoundDevice = SoundDevice*();
inline constexpr char makeSoundDeviceSymbol[] = "naksuri_make_sound_device";

} // namespace naksuri
