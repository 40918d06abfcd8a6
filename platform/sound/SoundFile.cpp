// SPDX-License-Identifier: MIT
#include "SoundFile.h"

#include "EMCIDeviceError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace naksuri {

namespace {

QString quoted(const QString& fileName)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(fileName) + QLatin1Char('"');
}

} // namespace

SoundFile::SoundFile(const QString& fileName)
{
    if (fileName.isEmpty())
        raiseDeviceError(QStringLiteral("Äänitiedoston nimi puuttuu."));

    // libsndfile would block forever on a FIFO and read a device without end,
    // so only regular files ever reach it.
    const QFileInfo info(fileName);
    if (!info.exists())
        raiseDeviceError(QStringLiteral("Tiedostoa %1 ei löydy.").arg(quoted(fileName)));
    if (info.isDir())
        raiseDeviceError(QStringLiteral("%1 on kansio eikä äänitiedosto.").arg(quoted(fileName)));
    if (!info.isFile())
        raiseDeviceError(QStringLiteral("%1 ei ole tavallinen tiedosto.").arg(quoted(fileName)));
    if (!info.isReadable())
        raiseDeviceError(QStringLiteral("Tiedostoa %1 ei voi lukea.").arg(quoted(fileName)));
    if (info.size() == 0)
        raiseDeviceError(QStringLiteral("Tiedosto %1 on tyhjä.").arg(quoted(fileName)));

    // The name may have been replaced by a FIFO since the check: open without
    // blocking and check again on the descriptor that libsndfile will read.
    const QByteArray encoded = QFile::encodeName(fileName);
    m_fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        raiseDeviceError(QStringLiteral("Tiedostoa %1 ei voi avata: %2")
                             .arg(quoted(fileName), QString::fromLocal8Bit(std::strerror(errno))));
    struct stat status; // filled by fstat
    if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(m_fd);
        raiseDeviceError(QStringLiteral("%1 ei ole tavallinen tiedosto.").arg(quoted(fileName)));
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);

    SF_INFO sfInfo{};
    m_file = sf_open_fd(m_fd, SFM_READ, &sfInfo, SF_FALSE);
    if (!m_file) {
        // libsndfile's own text ("Format not recognised.") says what is wrong; on its own some of
        // its texts ("Internal error : ...") would not say that the file was refused.
        const QString text = QString::fromUtf8(sf_strerror(nullptr));
        ::close(m_fd);
        raiseDeviceError(
            QStringLiteral("Tiedostoa %1 ei voi soittaa: %2").arg(quoted(fileName), text));
    }
    if (sfInfo.frames <= 0 || sfInfo.channels <= 0) {
        sf_close(m_file);
        ::close(m_fd);
        raiseDeviceError(QStringLiteral("Tiedostossa %1 ei ole ääntä.").arg(quoted(fileName)));
    }
    if (sfInfo.samplerate < minRate || sfInfo.samplerate > maxRate) {
        sf_close(m_file);
        ::close(m_fd);
        raiseDeviceError(
            QStringLiteral("Tiedoston %1 näytteenottotaajuutta %2 Hz ei voi soittaa: "
                           "taajuuden pitää olla %3–%4 Hz.")
                .arg(quoted(fileName))
                .arg(quint32(sfInfo.samplerate)) // as the header holds it, never negative
                .arg(minRate)
                .arg(maxRate));
    }
    // Every alarm plays from the start: a file libsndfile cannot wind back (some
    // compressed codings inside WAV) would fail at the end of a countdown, so it
    // is refused now, while the user is choosing.
    if (!sfInfo.seekable || sf_seek(m_file, 0, SEEK_SET) != 0) {
        sf_close(m_file);
        ::close(m_fd);
        raiseDeviceError(QStringLiteral("Tiedostoa %1 ei voi soittaa: sen alkuun ei voi palata.")
                             .arg(quoted(fileName)));
    }
    m_frames = sfInfo.frames;
    m_channels = sfInfo.channels;
    m_sampleRate = sfInfo.samplerate;
}

SoundFile::~SoundFile()
{
    sf_close(m_file);
    ::close(m_fd);
}

bool SoundFile::seek(qint64 frame)
{
    return sf_seek(m_file, frame, SEEK_SET) == frame;
}

qint64 SoundFile::read(float* buffer, qint64 count)
{
    const sf_count_t done = sf_readf_float(m_file, buffer, count);
    return done > 0 ? done : 0;
}

std::unique_ptr<SoundFile> openSoundFile(const QString& fileName, QString& error)
{
    std::unique_ptr<SoundFile> file;
    error = deviceErrorText([&] { file = std::make_unique<SoundFile>(fileName); });
    return file;
}

} // namespace naksuri
