# SPDX-License-Identifier: MIT
"""What every phase works with: the built programs, a scratch folder with the
alarm tone, and the results gathered so far."""
import os
import subprocess
import tempfile
import time

from .program import Program
from .sounds import write_tone


class Bench:
    def __init__(self, args):
        self.args = args
        build = args.build
        self.naksuri = os.path.join(build, "app", "naksuri")
        self.bare = os.path.join(build, "bench", "bare", "naksuri_bare")
        self.probe = os.path.join(build, "bench", "naksuri_startprobe")
        self.work = tempfile.mkdtemp(prefix="naksuri-bench.")
        self.tone = os.path.join(self.work, "tone.wav")
        write_tone(self.tone)
        self.results = {"mode": args.mode, "started": time.strftime("%Y-%m-%dT%H:%M:%S")}

    def start_naksuri(self, tick_log=None):
        return Program(self.naksuri, "Naksuri", tick_log=tick_log)

    def start_bare(self, running=False):
        return Program(self.bare, "Bare", args=["--run"] if running else [])

    def tick_log_path(self, name):
        return os.path.join(self.work, f"{name}.ticks")

    def clean_up(self):
        subprocess.run(["rm", "-rf", self.work], check=False)
