# SPDX-License-Identifier: MIT
"""What the sound server plays, read back from the null sink's monitor."""
import os
import struct
import subprocess
import threading

from .common import boot_ns
from .program import end_process


class SinkRecorder:
    """Reads the null sink's monitor with a short latency and notes when each
    sound begins (the arrival of its first loud sample after silence)."""

    RATE = 48000
    LOUD = 2000

    def __init__(self):
        self.onsets = []
        self.process = subprocess.Popen(
            ["parec", "-d", "null.monitor", "--format=s16le", "--channels=2",
             f"--rate={self.RATE}", "--raw", "--latency-msec=2"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
        )
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        quiet = self.RATE  # samples of silence seen in a row
        pending = b""
        fd = self.process.stdout.fileno()
        while True:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                return
            arrived = boot_ns()
            if not chunk:
                return
            # Both channels, each frame read as its louder one: a mono
            # recording on PipeWire sums them and clips.
            data = pending + chunk
            usable = len(data) - len(data) % 4
            pending = data[usable:]
            samples = struct.unpack(f"<{usable // 2}h", data[:usable])
            for value in map(max, map(abs, samples[0::2]), map(abs, samples[1::2])):
                if abs(value) >= self.LOUD:
                    if quiet >= self.RATE // 5:
                        self.onsets.append(arrived)
                    quiet = 0
                else:
                    quiet += 1

    def stop(self):
        end_process(self.process)
