// SPDX-License-Identifier: MIT
// The sound module's entry point: everything else in the module is hidden, so
// its copy of the sound code never mixes with one linked into the loader.
#include "SoundFile.h"
#include "StreamingPlayer.h"

extern "C" Q_DECL_EXPORT naksuri::SoundPlayer* naksuri_new_sound_player(naksuri::SoundFile* opened)
{
    return new naksuri::StreamingPlayer(std::unique_ptr<naksuri::SoundFile>(opened));
}
