// SPDX-License-Identifier: MIT
#include "MediaPlayer.h"

#include "EMCIDeviceError.h"
#include "SoundFile.h"
#include "SoundPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <dlfcn.h>

namespace naksuri {

namespace {

// One of the sound libraries' entry points. The libraries are found by the
// program's own location (never by a search path or the environment), loaded
// once and kept for the rest of the run.
template <typename Entry> Entry soundEntry(const char* library, const char* symbol)
{
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .absoluteFilePath(QStringLiteral(NAKSURI_SOUND_MODULE_DIR "/") +
                                               QLatin1String(library));
    void* module =
        ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    Entry entry = module ? reinterpret_cast<Entry>(::dlsym(module, symbol)) : nullptr;
    if (!entry) {
        const char* reason = ::dlerror();
        raiseDeviceError(QStringLiteral("Äänimoduulia ei voi ladata: %1")
                             .arg(reason ? QString::fromLocal8Bit(reason) : path));
    }
    return entry;
}

// The sound file library's entry points, loaded with the first sound chosen.
struct SoundFileLibrary
{
    OpenSoundFile open;
    CloseSoundFile close;
};

const SoundFileLibrary& soundFileLibrary()
{
    constexpr char name[] = "libnaksuri-soundfile.so";
    static const SoundFileLibrary library{soundEntry<OpenSoundFile>(name, openSoundFileSymbol),
                                          soundEntry<CloseSoundFile>(name, closeSoundFileSymbol)};
    return library;
}

// The player's entry point, loaded with the first play.
NewSoundPlayer newSoundPlayer()
{
    static const NewSoundPlayer entry =
        soundEntry<NewSoundPlayer>("libnaksuri-sound.so", newSoundPlayerSymbol);
    return entry;
}

} // namespace

void MediaPlayer::FileCloser::operator()(SoundFile* file) const
{
    // A file was opened through the library, so the library is loaded already.
    soundFileLibrary().close(file);
}

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent) {}

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::open()
{
    if (m_player) {
        const QString error = m_player->open(m_fileName);
        if (!error.isEmpty())
            raiseDeviceError(error);
        return;
    }
    m_file.reset(); // the old sound is closed first, even if the new one fails
    QString error;
    m_file.reset(soundFileLibrary().open(m_fileName, error));
    if (!m_file)
        raiseDeviceError(error);
}

void MediaPlayer::play()
{
    if (!m_player) {
        if (!m_file)
            raiseDeviceError(QString::fromLatin1(noDeviceOpen));
        // The file stays open here if the player cannot be loaded.
        const NewSoundPlayer newPlayer = newSoundPlayer();
        m_player.reset(newPlayer(m_file.release()));
    }
    const QString error = m_player->play();
    if (!error.isEmpty())
        raiseDeviceError(error);
}

void MediaPlayer::close()
{
    m_file.reset();
    if (m_player)
        m_player->close();
}

bool MediaPlayer::isOpen() const
{
    return m_file || (m_player && m_player->isOpen());
}

bool MediaPlayer::isPlaying() const
{
    return m_player && m_player->isPlaying();
}

qint64 MediaPlayer::position() const
{
    return m_player ? m_player->position() : 0;
}

qint64 MediaPlayer::length() const
{
    if (m_file)
        return m_file->frames();
    return m_player ? m_player->length() : 0;
}

QString MediaPlayer::lastError() const
{
    return m_player ? m_player->lastError() : QString();
}

} // namespace naksuri
