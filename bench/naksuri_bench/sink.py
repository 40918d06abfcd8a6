# SPDX-License-Identifier: MIT
"""What the sound server plays, read back from the null sink's monitor."""
import array
import os
import struct
import subprocess
import threading

from .common import boot_ns
from .program import end_process


def record_monitor(rate, *options):
    """parec on the null sink's monitor: raw 16-bit stereo frames on its stdout."""
    return subprocess.Popen(
        ["parec", "-d", "null.monitor", "--format=s16le", "--channels=2", f"--rate={rate}",
         "--raw", *options],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
    )


def chunks(process, size):
    """What the process writes, as it comes, until it ends."""
    fd = process.stdout.fileno()
    while True:
        try:
            chunk = os.read(fd, size)
        except OSError:
            return
        if not chunk:
            return
        yield chunk


class SinkRecorder:
    """Reads the null sink's monitor with a short latency and notes when each
    sound begins (the arrival of its first loud sample after silence)."""

    RATE = 48000
    LOUD = 2000

    def __init__(self, server=None):
        self.onsets = []
        # Samples so far within 10 ms of a loud one: how long sound was heard,
        # the zero crossings of a tone included.
        self.sound_samples = 0
        options = ["--latency-msec=2"] + ([f"--server={server}"] if server else [])
        self.process = record_monitor(self.RATE, *options)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        quiet = self.RATE  # samples of silence seen in a row
        pending = b""
        for chunk in chunks(self.process, 4096):
            arrived = boot_ns()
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
                if quiet < self.RATE // 100:
                    self.sound_samples += 1

    def stop(self):
        end_process(self.process)


class SinkTape:
    """Records everything the null sink plays, at 48 kHz in both channels, for
    reading back afterwards. The recording keeps the server's default buffer,
    so that a busy machine does not make it lose samples."""

    RATE = 48000

    def __init__(self):
        self._data = bytearray()
        self._lock = threading.Lock()
        self.process = record_monitor(self.RATE)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for chunk in chunks(self.process, 65536):
            with self._lock:
                self._data += chunk

    def frames(self):
        """Frames recorded so far."""
        with self._lock:
            return len(self._data) // 4

    def louder(self, first, last=None):
        """Each frame from first to last (exclusive), as the louder of its channels."""
        with self._lock:
            end = len(self._data) // 4 if last is None else last
            samples = array.array("h", bytes(self._data[first * 4:end * 4]))
        return [max(abs(left), abs(right)) for left, right in zip(samples[0::2], samples[1::2])]

    def quiet_for(self, seconds, loud=1000):
        """Whether the last seconds recorded are all quiet."""
        count = int(seconds * self.RATE)
        if self.frames() < count:
            return False
        return max(self.louder(self.frames() - count)) < loud

    def stop(self):
        end_process(self.process)
