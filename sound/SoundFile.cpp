// SPDX-License-Identifier: MIT
#include "SoundFile.h"

#include "SoundError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace naksuri {

namespace {

std::string quoted(const std::string& fileName)
{
    return '"' + fileName + '"';
}

// Closes what the constructor opened when it gives up half-way.
struct Opened
{
    int fd = -1;
    SNDFILE* file = nullptr;

    ~Opened()
    {
        if (file)
            sf_close(file);
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

SoundFile::SoundFile(const std::string& fileName)
{
    if (fileName.empty())
        throw SoundError("Äänitiedoston nimi puuttuu.");

    // libsndfile would block forever on a FIFO and read a device without end,
    // so only regular files ever reach it.
    struct stat status; // filled by stat
    if (::stat(fileName.c_str(), &status) != 0) {
        // A loop of symbolic links leads nowhere, as a missing file does.
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
            throw SoundError("Tiedostoa " + quoted(fileName) + " ei löydy.");
        throw SoundError("Tiedostoa " + quoted(fileName) +
                         " ei voi avata: " + std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode))
        throw SoundError(quoted(fileName) + " on kansio eikä äänitiedosto.");
    if (!S_ISREG(status.st_mode))
        throw SoundError(quoted(fileName) + " ei ole tavallinen tiedosto.");
    if (::access(fileName.c_str(), R_OK) != 0)
        throw SoundError("Tiedostoa " + quoted(fileName) + " ei voi lukea.");
    if (status.st_size == 0)
        throw SoundError("Tiedosto " + quoted(fileName) + " on tyhjä.");

    // The name may have been replaced by a FIFO since the check: open without
    // blocking and check again on the descriptor that libsndfile will read.
    Opened opened;
    opened.fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened.fd < 0)
        throw SoundError("Tiedostoa " + quoted(fileName) +
                         " ei voi avata: " + std::strerror(errno));
    if (::fstat(opened.fd, &status) != 0 || !S_ISREG(status.st_mode))
        throw SoundError(quoted(fileName) + " ei ole tavallinen tiedosto.");
    ::fcntl(opened.fd, F_SETFL, ::fcntl(opened.fd, F_GETFL) & ~O_NONBLOCK);

    SF_INFO info{};
    opened.file = sf_open_fd(opened.fd, SFM_READ, &info, SF_FALSE);
    if (!opened.file) {
        // libsndfile's own text ("Format not recognised.") says what is wrong; on its own some of
        // its texts ("Internal error : ...") would not say that the file was refused.
        throw SoundError("Tiedostoa " + quoted(fileName) +
                         " ei voi soittaa: " + sf_strerror(nullptr));
    }
    if (info.frames <= 0 || info.channels <= 0)
        throw SoundError("Tiedostossa " + quoted(fileName) + " ei ole ääntä.");
    if (info.samplerate < minRate || info.samplerate > maxRate) {
        throw SoundError("Tiedoston " + quoted(fileName) + " näytteenottotaajuutta " +
                         // as the header holds it, never negative
                         std::to_string(std::uint32_t(info.samplerate)) +
                         " Hz ei voi soittaa: taajuuden pitää olla " + std::to_string(minRate) +
                         "–" + std::to_string(maxRate) + " Hz.");
    }
    // Every alarm plays from the start. Some codings (GSM 6.10 in WAV) only
    // decode forward: those are wound back by opening the decoder again on the
    // descriptor kept here.
    m_seekable = info.seekable && sf_seek(opened.file, 0, SEEK_SET) == 0;

    m_fd = std::exchange(opened.fd, -1);
    m_file = std::exchange(opened.file, nullptr);
    m_frames = info.frames;
    m_channels = info.channels;
    m_sampleRate = info.samplerate;
    m_majorFormat = info.format & SF_FORMAT_TYPEMASK;
    std::vector<int> positions(static_cast<std::size_t>(m_channels));
    if (sf_command(m_file, SFC_GET_CHANNEL_MAP_INFO, positions.data(),
                   int(positions.size() * sizeof(int))) == SF_TRUE)
        m_channelMap = std::move(positions);
}

SoundFile::~SoundFile()
{
    if (m_file)
        sf_close(m_file);
    ::close(m_fd);
}

bool SoundFile::seek(std::int64_t frame)
{
    if (m_seekable)
        return sf_seek(m_file, frame, SEEK_SET) == frame;
    if (!reopen())
        return false;
    std::vector<float> skipped(std::size_t(1024 * m_channels));
    for (std::int64_t left = frame; left > 0;) {
        const std::int64_t got = read(skipped.data(), std::min<std::int64_t>(left, 1024));
        if (got <= 0)
            return false;
        left -= got;
    }
    return true;
}

bool SoundFile::reopen()
{
    if (m_file)
        sf_close(m_file);
    m_file = nullptr;
    // libsndfile takes the descriptor's offset as the start of the sound file.
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        return false;
    SF_INFO info{};
    m_file = sf_open_fd(m_fd, SFM_READ, &info, SF_FALSE);
    // The same bytes decode the same way; anything else is no longer the file chosen.
    return m_file && info.frames == m_frames && info.channels == m_channels &&
           info.samplerate == m_sampleRate;
}

std::int64_t SoundFile::read(float* buffer, std::int64_t count)
{
    if (!m_file)
        return 0;
    const sf_count_t done = sf_readf_float(m_file, buffer, count);
    return done > 0 ? done : 0;
}

} // namespace naksuri
