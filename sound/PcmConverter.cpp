// SPDX-License-Identifier: MIT
#include "PcmConverter.h"

#include "SoundFile.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace naksuri {

namespace {

constexpr std::int64_t chunkFrames = 2048;

} // namespace

PcmConverter::PcmConverter(SoundFile& file, std::int64_t startFrame, StreamFormat format)
    : m_file(file), m_format(format), m_inChannels(file.channels()), m_outChannels(format.channels),
      m_step(double(file.sampleRate()) / double(format.rate)),
      m_inputLeft(std::max<std::int64_t>(0, file.frames() - startFrame)),
      m_decoded(size_t(chunkFrames * m_inChannels)),
      m_frames(size_t((chunkFrames + 1) * m_outChannels))
{
    if (m_outChannels != m_inChannels && m_outChannels != 1)
        throw std::invalid_argument("a stream has the file's channels or one");
}

bool PcmConverter::atEnd() const
{
    return m_inputDone && m_cursor >= double(m_frameCount);
}

bool PcmConverter::refill()
{
    if (m_inputDone)
        return false;
    // Keep the frame under the cursor and the ones after it: interpolation needs them.
    const std::int64_t drop = std::min(m_frameCount, std::int64_t(m_cursor));
    std::memmove(m_frames.data(), m_frames.data() + drop * m_outChannels,
                 size_t((m_frameCount - drop) * m_outChannels) * sizeof(float));
    m_frameCount -= drop;
    m_cursor -= double(drop);

    const std::int64_t room = std::int64_t(m_frames.size()) / m_outChannels - m_frameCount;
    const std::int64_t got =
        m_inputLeft > 0 ? m_file.read(m_decoded.data(), std::min(room, chunkFrames)) : 0;
    if (got <= 0) {
        // Also a file shorter than its header said ends here.
        m_inputDone = true;
        m_inputLeft = 0;
        return false;
    }
    m_inputLeft = std::max<std::int64_t>(0, m_inputLeft - got);

    float* out = m_frames.data() + m_frameCount * m_outChannels;
    for (std::int64_t i = 0; i < got; ++i) {
        const float* in = m_decoded.data() + i * m_inChannels;
        if (m_outChannels == m_inChannels) {
            std::copy(in, in + m_inChannels, out);
        } else {
            float sum = 0;
            for (int c = 0; c < m_inChannels; ++c)
                sum += in[c];
            out[0] = sum / float(m_inChannels);
        }
        out += m_outChannels;
    }
    m_frameCount += got;
    return true;
}

std::int64_t PcmConverter::read(float* out, std::int64_t maxFrames)
{
    std::int64_t written = 0;
    while (written < maxFrames) {
        const auto index = std::int64_t(m_cursor);
        double fraction = m_cursor - double(index);
        const std::int64_t needed = index + (fraction > 0 ? 1 : 0);
        if (needed >= m_frameCount) {
            // A refill drops the frames already passed and moves the cursor with them, even
            // when nothing is left to decode: look again from the moved cursor.
            if (refill() || std::int64_t(m_cursor) != index)
                continue;
            if (index >= m_frameCount)
                break;
            fraction = 0; // the very last frame has no neighbour to blend with
        }
        const float* a = m_frames.data() + index * m_outChannels;
        for (int c = 0; c < m_outChannels; ++c) {
            float value = a[c];
            if (fraction > 0)
                value += float(fraction) * (a[c + m_outChannels] - a[c]);
            // Decoders may overshoot full scale; the server would clip anyway.
            *out++ = std::clamp(value, -1.0f, 1.0f);
        }
        ++written;
        m_cursor += m_step;
    }
    m_delivered += written;
    return written;
}

} // namespace naksuri
