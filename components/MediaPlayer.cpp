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
{
    // From the sound server's thread to this object's. The player, and with it
    // that thread, goes before this object does, so nothing is posted to an
    // object that is gone.
    m_player->setOnCannotStart([this](const std::string& text) {
        QMetaObject::invokeMethod(
            this,
            [this, text = QString::fromStdString(text)] {
                if (m_cannotStart)
                    m_cannotStart(text);
            },
            Qt::QueuedConnection);
    });
}

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::open()
{
    asDeviceError([this] { m_player->open(QFile::encodeName(m_fileName).toStdString()); });
}

void MediaPlayer::play(std::function<void(const QString&)> cannotStart)
{
    m_cannotStart = std::move(cannotStart);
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
