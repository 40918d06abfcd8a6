// SPDX-License-Identifier: MIT
// The sound module: SoundPlayer behind the media player's SoundDevice calls.
#include "components/SoundDevice.h"
#include "sound/SoundPlayer.h"

#include <utility>

namespace naksuri {
namespace {

// Each call goes straight to the one player held by value, which is destroyed with the device;
// nothing is caught here, so the player's errors reach the caller.
class PlayerDevice final : public SoundDevice
{
public:
    void setOnCannotStart(std::function<void(const std::string&)> onCannotStart) override
    {
        m_player.setOnCannotStart(std::move(onCannotStart));
    }
    void open(const std::string& fileName) override { m_player.open(fileName); }
    void play() override { m_player.play(); }
    void close() override { m_player.close(); }
    Status status() const override
    {
        // Filled by position in the order of Status's fields: swapping position and length, both
        // frame counts, would still compile.
        return {m_player.isOpen(), m_player.isPlaying(), m_player.position(), m_player.length(),
                m_player.lastError()};
    }

private:
    SoundPlayer m_player;
};

} // namespace
} // namespace naksuri

// Looked up with dlsym by makeSoundDeviceSymbol, so the unmangled, exported name must match that
// text, and the signature MakeSoundDevice.
extern "C" __attribute__((visibility("default"))) naksuri::SoundDevice* naksuri_make_sound_device()
{
    return new naksuri::PlayerDevice();
}
