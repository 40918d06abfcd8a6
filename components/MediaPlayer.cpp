// SPDX-License-Identifier: MIT
#include "MediaPlayer.h"

#include "EMCIDeviceError.h"
#include "SoundDevice.h"
#include "sound/SoundError.h"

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

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent) {}

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::open()
{
    asDeviceError([this] {
        if (!m_player)
            makePlayer();
        m_player->open(QFile::encodeName(m_fileName).toStdString());
    });
}

void MediaPlayer::makePlayer()
{
    m_player = SoundDevice::load();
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

void MediaPlayer::play(std::function<void(const QString&)> cannotStart)
{
    m_cannotStart = std::move(cannotStart);
    // With no sound ever opened nothing is open, as the player would say.
    if (!m_player)
        throw EMCIDeviceError(noDeviceOpen);
    asDeviceError([this] { m_player->play(); });
}

void MediaPlayer::close()
{
    if (m_player)
        m_player->close();
}

} // namespace naksuri
