// SPDX-License-Identifier: MIT
#include "MediaPlayer.h"

#include "EMCIDeviceError.h"
#include "SoundError.h"
#include "SoundPlayer.h"

#include <QFile>

namespace naksuri {

namespace {

// The one place a sound failure becomes the device error the window shows:
// its text is already the user's, as it is.
template <typename Step> void asDeviceError(Step&& step)
{
    try {
        step();
    } catch (const SoundError& error) {
        throw EMCIDeviceError(error.what());
    }
}

} // namespace

MediaPlayer::MediaPlayer(QObject* parent)
    : QObject(parent), m_player(std::make_unique<SoundPlayer>())
{}

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::open()
{
    asDeviceError([this] { m_player->open(QFile::encodeName(m_fileName).toStdString()); });
}

void MediaPlayer::play()
{
    asDeviceError([this] { m_player->play(); });
}

void MediaPlayer::close()
{
    m_player->close();
}

bool MediaPlayer::isOpen() const
{
    return m_player->isOpen();
}

bool MediaPlayer::isPlaying() const
{
    return m_player->isPlaying();
}

qint64 MediaPlayer::position() const
{
    return m_player->position();
}

qint64 MediaPlayer::length() const
{
    return m_player->length();
}

QString MediaPlayer::lastError() const
{
    return QString::fromStdString(m_player->lastError());
}

} // namespace naksuri
