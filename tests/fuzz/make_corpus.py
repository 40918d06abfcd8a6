#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed inputs for the fuzz targets.

    make_corpus.py OUTDIR   ->  OUTDIR/field_text/*, OUTDIR/sound_file/*

Sound seeds are small WAV files in the formats a user is likely to choose
(8/16/24-bit PCM, 32-bit float, extensible, mono and stereo, several rates),
and the ways such files go wrong: truncated anywhere, corrupted header fields,
sizes far beyond the file, chunks in odd order. Small on purpose: the fuzzer
mutates them, and long files only slow each run down.
"""
import math
import os
import struct
import sys

PCM, FLOAT, EXTENSIBLE = 1, 3, 0xFFFE
# The GUID tail shared by the KSDATAFORMAT_SUBTYPE_* formats.
GUID_TAIL = b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"


def samples(bits, is_float, channels, rate, frames):
    out = bytearray()
    for f in range(frames):
        for c in range(channels):
            v = 0.5 * math.sin(2 * math.pi * (440 + 110 * c) * f / rate)
            if is_float:
                out += struct.pack("<f", v)
            elif bits == 8:
                out += struct.pack("<B", round(v * 127 + 128))
            elif bits == 16:
                out += struct.pack("<h", round(v * 32767))
            elif bits == 24:
                out += struct.pack("<i", round(v * 8388607))[:3]
            else:
                out += struct.pack("<i", round(v * 2147483647))
    return bytes(out)


def chunk(tag, body, declared=None):
    size = len(body) if declared is None else declared
    pad = b"\x00" if len(body) % 2 else b""
    return tag + struct.pack("<I", size & 0xFFFFFFFF) + body + pad


def fmt_body(tag, channels, rate, bits):
    block = channels * bits // 8
    body = struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)
    if tag == FLOAT:
        body += struct.pack("<H", 0)  # cbSize: no extension, as non-PCM formats write it
    if tag == EXTENSIBLE:
        subformat = struct.pack("<H", FLOAT if bits == 32 else PCM) + GUID_TAIL
        mask = (1 << channels) - 1
        body += struct.pack("<HHI", 22, bits, mask) + subformat
    return body


def wav(bits=16, channels=1, rate=8000, frames=200, tag=None, is_float=False,
        data_declared=None, riff_declared=None, extra_chunks=b""):
    tag = tag if tag is not None else (FLOAT if is_float else PCM)
    data = samples(bits, is_float, channels, rate, frames)
    body = b"WAVE" + chunk(b"fmt ", fmt_body(tag, channels, rate, bits)) + extra_chunks
    body += chunk(b"data", data, data_declared)
    return chunk(b"RIFF", body, riff_declared)


def sound_seeds():
    seeds = {}
    for bits, is_float in ((8, False), (16, False), (24, False), (32, False), (32, True)):
        for channels in (1, 2):
            for rate in (8000, 22050, 44100, 48000):
                name = f"pcm{bits}{'f' if is_float else ''}_{channels}ch_{rate}"
                seeds[name] = wav(bits, channels, rate, frames=64, is_float=is_float)
    seeds["extensible_24_stereo"] = wav(24, 2, 48000, 64, tag=EXTENSIBLE)
    seeds["extensible_float_6ch"] = wav(32, 6, 48000, 32, tag=EXTENSIBLE, is_float=True)
    # Rates around what a file may have (1000 Hz to 768 kHz) and what the sink may get.
    for rate in (1, 49, 50, 999, 1000, 7999, 192001, 384000, 768000, 768001, 0x7FFFFFFF):
        seeds[f"rate_{rate}hz"] = wav(16, 1, rate, 8 if rate < 1000 else 64)
    seeds["channels_255"] = wav(16, 255, 8000, 4)
    seeds["list_chunk_first"] = wav(extra_chunks=chunk(b"LIST", b"INFOISFT\x05\x00\x00\x00naks\x00"))
    seeds["odd_chunk_size"] = wav(extra_chunks=chunk(b"junk", b"abc"))

    good = wav(16, 2, 8000, 100)
    # Truncated: inside the RIFF header, the fmt chunk, the data header, the samples.
    for cut in (0, 4, 11, 12, 20, 35, 40, 44, 45, 101):
        seeds[f"truncated_{cut}"] = good[:cut]
    # Sizes far beyond the file, and zero.
    seeds["data_size_huge"] = wav(data_declared=0xFFFFFFFF)
    seeds["data_size_odd_huge"] = wav(data_declared=0x7FFFFFFF)
    seeds["data_size_zero"] = wav(data_declared=0)
    seeds["riff_size_huge"] = wav(riff_declared=0xFFFFFFFF)
    seeds["riff_size_zero"] = wav(riff_declared=0)
    seeds["no_samples"] = wav(frames=0)
    # Corrupted fmt fields, each on its own.
    fmt_at = 20  # offset of the fmt chunk's body in a plain file
    for field, offset, value in (("tag_zero", 0, b"\x00\x00"), ("tag_unknown", 0, b"\x34\x12"),
                                 ("channels_zero", 2, b"\x00\x00"),
                                 ("channels_max", 2, b"\xff\xff"),
                                 ("rate_zero", 4, b"\x00\x00\x00\x00"),
                                 ("rate_max", 4, b"\xff\xff\xff\xff"),
                                 ("block_zero", 12, b"\x00\x00"),
                                 ("bits_zero", 14, b"\x00\x00"), ("bits_odd", 14, b"\x0b\x00"),
                                 ("bits_huge", 14, b"\xff\x7f")):
        b = bytearray(good)
        b[fmt_at + offset:fmt_at + offset + len(value)] = value
        seeds[f"fmt_{field}"] = bytes(b)
    seeds["fmt_size_huge"] = good[:16] + struct.pack("<I", 0xFFFFFFF0) + good[20:]
    seeds["fmt_size_short"] = good[:16] + struct.pack("<I", 4) + good[20:]
    seeds["data_before_fmt"] = chunk(b"RIFF", b"WAVE" + chunk(b"data", samples(16, False, 1, 8000, 50))
                                     + chunk(b"fmt ", fmt_body(PCM, 1, 8000, 16)))
    seeds["two_fmt_chunks"] = wav(extra_chunks=chunk(b"fmt ", fmt_body(PCM, 2, 1, 8)))
    seeds["rifx_big_endian"] = b"RIFX" + good[4:]
    seeds["rf64_header"] = b"RF64" + good[4:]
    seeds["not_wave"] = b"RIFF" + good[4:8] + b"AVI " + good[12:]
    seeds["text"] = "Tämä ei ole ääntä.\n".encode()
    seeds["zeros"] = bytes(512)
    return seeds


def field_text_seeds():
    texts = ["00", "  ", " 5", "5 ", "05", "59", "60", "99", "+1", "-1", "+ ", "- ", "0-",
             "$F", "$ff", "$", "12345", "  7", " -3", "2147483647", "2147483648",
             "-2147483648", "99999999999999999999", "\t1", "1\x00", "ä"]
    return {f"text_{i:02d}": t.encode() for i, t in enumerate(texts)}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_corpus.py OUTDIR")
    for folder, seeds in (("sound_file", sound_seeds()), ("field_text", field_text_seeds())):
        path = os.path.join(sys.argv[1], folder)
        os.makedirs(path, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(path, name), "wb") as out:
                out.write(data)
        print(f"{path}: {len(seeds)} seeds")


if __name__ == "__main__":
    main()
