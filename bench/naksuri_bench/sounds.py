# SPDX-License-Identifier: MIT
"""Sound files the phases choose in the program."""
import struct
import wave


def write_tone(path, seconds=0.3, rate=48000):
    """A square wave that is loud from its very first sample: a sharp onset."""
    period = rate // 1000
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        frames = bytearray()
        for i in range(int(seconds * rate)):
            frames += struct.pack("<h", 16000 if (i % period) < period // 2 else -16000)
        out.writeframes(bytes(frames))


def write_huge_silence(path, data_bytes=1 << 30, rate=48000):
    """A valid 16-bit mono WAV of data_bytes, made sparse so it costs no disk or time."""
    header = b"RIFF" + struct.pack("<I", 36 + data_bytes) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    header += b"data" + struct.pack("<I", data_bytes)
    with open(path, "wb") as out:
        out.write(header)
        out.truncate(len(header) + data_bytes)
