# SPDX-License-Identifier: MIT
"""Sound files the phases choose in the program."""
import math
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


def write_ring(path, seconds=4.0, rate=44100):
    """A ring as a phone trills it, stereo at 44.1 kHz (so the server converts
    it), loud throughout: any stretch of silence in what the sink plays is a
    hole, not the sound's own."""
    frames = bytearray()
    for i in range(int(seconds * rate)):
        t = i / rate
        pitch = 880 if int(t * 20) % 2 == 0 else 1100  # 20 alternations a second
        value = int(12000 * math.sin(2 * math.pi * pitch * t) + 4000 * math.sin(2 * math.pi * 3 * pitch * t))
        frames += struct.pack("<hh", value, value)
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(frames))
