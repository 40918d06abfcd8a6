// SPDX-License-Identifier: MIT
#pragma once

#include "StreamFormat.h"

#include <cstdint>
#include <vector>

namespace naksuri {

class SoundFile;

// Decodes a sound file from a start frame on demand and hands out frames in the
// stream's format. Only one small chunk of the file is held at a time, whatever
// its size. The rate is converted by linear interpolation when the stream needs
// another than the file's. The channels stay as they are (the server places
// and mixes them), or are all mixed evenly into one for a stream of one.
class PcmConverter
{
public:
    // The file is read from its current position, which the caller has set to startFrame.
    PcmConverter(SoundFile& file, std::int64_t startFrame, StreamFormat format);

    const StreamFormat& format() const { return m_format; }
    // Writes up to maxFrames interleaved frames to out; fewer only at the end of
    // the sound, and 0 once the whole sound has been handed out.
    std::int64_t read(float* out, std::int64_t maxFrames);
    bool atEnd() const;
    // Output frames handed out so far.
    std::int64_t delivered() const { return m_delivered; }
    // File frames per output frame.
    double step() const { return m_step; }

private:
    bool refill();

    SoundFile& m_file;
    StreamFormat m_format;
    int m_inChannels;
    int m_outChannels;
    double m_step;                // input frames per output frame
    std::int64_t m_inputLeft;     // frames not yet decoded
    std::vector<float> m_decoded; // scratch: one chunk as the file has it
    std::vector<float> m_frames;  // decoded frames in the output channel layout
    std::int64_t m_frameCount = 0;
    double m_cursor = 0; // read position in m_frames, in input frames
    bool m_inputDone = false;
    std::int64_t m_delivered = 0;
};

} // namespace naksuri
