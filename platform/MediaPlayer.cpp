// SPDX-License-Identifier: MIT
#include "MediaPlayer.h"

#include "EMCIDeviceError.h"
#include "SoundPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <dlfcn.h>

namespace naksuri {

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw EMCIDeviceError(text.toStdString());
}

// The sound module, found by the program's own location (never by a search
// path or the environment), loaded once and kept for the rest of the run.
NewSoundPlayer soundModule()
{
    static NewSoundPlayer newPlayer = nullptr;
    if (newPlayer)
        return newPlayer;
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .absoluteFilePath(QStringLiteral(NAKSURI_SOUND_MODULE));
    void* module =
        ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module)
        newPlayer = reinterpret_cast<NewSoundPlayer>(::dlsym(module, newSoundPlayerSymbol));
    if (!newPlayer) {
        const char* reason = ::dlerror();
        fail(QStringLiteral("Äänimoduulia ei voi ladata: %1")
                 .arg(reason ? QString::fromLocal8Bit(reason) : path));
    }
    return newPlayer;
}

} // namespace

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent) {}

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::open()
{
    if (!m_player)
        m_player.reset(soundModule()());
    const QString error = m_player->open(m_fileName);
    if (!error.isEmpty())
        fail(error);
}

void MediaPlayer::play()
{
    const QString error = m_player ? m_player->play() : QString::fromLatin1(noDeviceOpen);
    if (!error.isEmpty())
        fail(error);
}

void MediaPlayer::close()
{
    if (m_player)
        m_player->close();
}

bool MediaPlayer::isOpen() const
{
    return m_player && m_player->isOpen();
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
    return m_player ? m_player->length() : 0;
}

QString MediaPlayer::lastError() const
{
    return m_player ? m_player->lastError() : QString();
}

} // namespace naksuri
