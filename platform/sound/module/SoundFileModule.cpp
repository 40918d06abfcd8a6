// SPDX-License-Identifier: MIT
// The sound file library's entry points for the program, which loads the
// library when a sound is chosen and holds the file until the first play hands
// it to the player.
#include "SoundFile.h"

extern "C" Q_DECL_EXPORT naksuri::SoundFile* naksuri_open_sound_file(const QString& fileName,
                                                                     QString& error)
{
    return naksuri::openSoundFile(fileName, error).release();
}

extern "C" Q_DECL_EXPORT void naksuri_close_sound_file(naksuri::SoundFile* file)
{
    delete file;
}
