// SPDX-License-Identifier: MIT
#include "PcmStream.h"

#include "SoundFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace naksuri {

namespace {

// Most frames decoded per refill. m_frames has room for one more, so the frame kept under the
// cursor still leaves space for a whole chunk.
constexpr qint64 chunkFrames = 2048;

} // namespace

// startFrame only sets how much input is left: nothing seeks here, so the file must already stand
// at that frame, and it must outlive the stream. A 44100 Hz file on a 48000 Hz sink gives a step
// of 0.91875.
PcmStream::PcmStream(SoundFile& file, qint64 startFrame, const QAudioFormat& format,
                     QObject* parent)
    : QIODevice(parent), m_file(file), m_format(format), m_inChannels(file.channels()),
      m_outChannels(format.channelCount()),
      m_step(double(file.sampleRate()) / double(format.sampleRate())),
      m_inputLeft(std::max<qint64>(0, file.frames() - startFrame)),
      m_decoded(size_t(chunkFrames * m_inChannels)),
      m_frames(size_t((chunkFrames + 1) * m_outChannels))
{}

// m_inputDone is set by a refill that gets nothing, not by decoding the last frame, so the end
// shows only after such an attempt.
bool PcmStream::atEnd() const
{
    return m_inputDone && m_cursor >= double(m_frameCount) && QIODevice::atEnd();
}

qint64 PcmStream::bytesAvailable() const
{
    // The cursor can lie past the buffered frames when the step is above 1, hence the floor at
    // zero. With 1000 input frames left and a step of 2, 500 output frames are promised.
    const double framesLeft = std::max(0.0, double(m_frameCount) - m_cursor) + double(m_inputLeft);
    // Rounded down: promising more than comes would stall a sink waiting to pre-buffer.
    const auto outFrames = qint64(std::floor(framesLeft / m_step));
    return outFrames * m_format.bytesPerFrame() + QIODevice::bytesAvailable();
}

// True only when new frames were decoded. The call that finds the input finished returns false but
// has still moved the cursor, which readData() checks for.
bool PcmStream::refill()
{
    if (m_inputDone)
        return false;
    // Keep the frame under the cursor and the ones after it: interpolation needs them.
    const qint64 drop = std::min(m_frameCount, qint64(m_cursor));
    std::memmove(m_frames.data(), m_frames.data() + drop * m_outChannels,
                 size_t((m_frameCount - drop) * m_outChannels) * sizeof(float));
    m_frameCount -= drop;
    // A cursor past the buffer keeps its excess: at 2050 with 2048 frames held, 2048 are dropped
    // and the next chunk is entered at 2.
    m_cursor -= double(drop);

    const qint64 room = qint64(m_frames.size()) / m_outChannels - m_frameCount;
    const qint64 got =
        m_inputLeft > 0 ? m_file.read(m_decoded.data(), std::min(room, chunkFrames)) : 0;
    if (got <= 0) {
        // Also a file shorter than its header said ends here.
        m_inputDone = true;
        // Keeps bytesAvailable() from promising frames that will not come.
        m_inputLeft = 0;
        return false;
    }
    m_inputLeft = std::max<qint64>(0, m_inputLeft - got);

    float* out = m_frames.data() + m_frameCount * m_outChannels;
    for (qint64 i = 0; i < got; ++i) {
        const float* in = m_decoded.data() + i * m_inChannels;
        if (m_outChannels == m_inChannels) {
            std::copy(in, in + m_inChannels, out);
        } else if (m_outChannels == 1) {
            float sum = 0;
            for (int c = 0; c < m_inChannels; ++c)
                sum += in[c];
            out[0] = sum / float(m_inChannels);
        } else if (m_inChannels == 1) {
            std::fill(out, out + m_outChannels, in[0]);
        } else {
            // Six channels into two keep the first two; outputs without an input are silent.
            for (int c = 0; c < m_outChannels; ++c)
                out[c] = c < m_inChannels ? in[c] : 0.0f;
        }
        out += m_outChannels;
    }
    m_frameCount += got;
    return true;
}

void PcmStream::writeSample(char* out, float value) const
{
    // Input beyond full scale would not fit the integer types: 1.2 would become 39320 as Int16.
    const float v = std::clamp(value, -1.0f, 1.0f);
    switch (m_format.sampleFormat()) {
    case QAudioFormat::UInt8: {
        // Unsigned samples centre on 128: -1 gives 1, 0 gives 128, 1 gives 255.
        const auto s = quint8(std::lround(v * 127.0f + 128.0f));
        std::memcpy(out, &s, sizeof s);
        break;
    }
    case QAudioFormat::Int16: {
        const auto s = qint16(std::lround(v * 32767.0f));
        std::memcpy(out, &s, sizeof s);
        break;
    }
    case QAudioFormat::Int32: {
        // In double, because float would round the factor up to 2147483648, which overflows at
        // full scale.
        const auto s = qint32(std::llround(double(v) * 2147483647.0));
        std::memcpy(out, &s, sizeof s);
        break;
    }
    case QAudioFormat::Float:
        std::memcpy(out, &v, sizeof v);
        break;
    default:
        break;
    }
}

// Writes whole frames only, and returns 0 once the input is used up.
qint64 PcmStream::readData(char* data, qint64 maxSize)
{
    const int frameBytes = m_format.bytesPerFrame();
    const int sampleBytes = m_format.bytesPerSample();
    if (frameBytes <= 0)
        return -1;
    const qint64 wanted = maxSize / frameBytes;
    qint64 written = 0;
    while (written < wanted) {
        const auto index = qint64(m_cursor);
        double fraction = m_cursor - double(index);
        // A cursor at 10.25 needs frames 10 and 11, one at exactly 10 needs only frame 10.
        const qint64 needed = index + (fraction > 0 ? 1 : 0);
        if (needed >= m_frameCount) {
            // A refill drops the frames already passed and moves the cursor with them, even
            // when nothing is left to decode: look again from the moved cursor.
            if (refill() || qint64(m_cursor) != index)
                continue;
            if (index >= m_frameCount)
                break;
            fraction = 0; // the very last frame has no neighbour to blend with
        }
        const float* a = m_frames.data() + index * m_outChannels;
        char* out = data + written * frameBytes;
        for (int c = 0; c < m_outChannels; ++c) {
            float value = a[c];
            if (fraction > 0)
                value += float(fraction) * (a[c + m_outChannels] - a[c]);
            writeSample(out + c * sampleBytes, value);
        }
        ++written;
        m_cursor += m_step;
    }
    // StreamingPlayer measures the played position and the end of the drain against this count.
    m_delivered += written * frameBytes;
    return written * frameBytes;
}

qint64 PcmStream::writeData(const char*, qint64)
{
    return -1;
}

} // namespace naksuri
