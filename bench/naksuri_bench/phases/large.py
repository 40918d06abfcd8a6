# SPDX-License-Identifier: MIT
"""Playing a 1 GiB sound file must not cost memory in proportion to it."""
import os
import time

from ..process import rss_mib
from ..sounds import write_huge_silence

NAME = "large"
TARGETS = {"large_file_rss_growth_mib": (1.0, "<= 1 MiB")}


def run(bench):
    huge = os.path.join(bench.work, "huge.wav")
    write_huge_silence(huge)
    program = bench.start_naksuri(tick_log=bench.tick_log_path("large"))
    try:
        # A small sound first loads the audio stack, so the growth seen
        # afterwards is what the large file itself costs.
        program.choose_sound(bench.tone)
        program.type_time(0, 1)
        time.sleep(3)
        after_small = rss_mib(program.pid)
        opened = time.monotonic()
        program.choose_sound(huge)
        open_s = time.monotonic() - opened
        after_open = rss_mib(program.pid)
        program.type_time(0, 1)
        time.sleep(3)
        playing_early = rss_mib(program.pid)
        time.sleep(7)
        playing_late = rss_mib(program.pid)
        if not program.alive():
            raise RuntimeError("naksuri ended playing the large file")
    finally:
        program.stop()
        os.unlink(huge)
    bench.results["large_file"] = {
        "file_mib": 1024,
        "choose_and_open_s": open_s,
        "rss_after_small_mib": after_small,
        "rss_after_open_mib": after_open,
        "rss_playing_2s_mib": playing_early,
        "rss_playing_9s_mib": playing_late,
        "growth_mib": max(after_open, playing_early, playing_late) - after_small,
    }



def report(results, table):
    if "large_file" in results:
        m = results["large_file"]
        table.row("RSS growth, 1 GiB sound file", f"{m['growth_mib']:.2f} MiB", "large_file_rss_growth_mib",
                  m["growth_mib"])
    table.failed(NAME, "RSS growth, 1 GiB sound file", "large_file_rss_growth_mib")
