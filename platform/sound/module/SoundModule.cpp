// SPDX-License-Identifier: MIT
// The sound module's entry point: everything else in the module is hidden, so
// its copy of the sound code never mixes with one linked into the loader.
#include "StreamingPlayer.h"

extern "C" __attribute__((visibility("default"))) naksuri::SoundPlayer* naksuri_new_sound_player()
{
    return new naksuri::StreamingPlayer;
}
