# SPDX-License-Identifier: MIT
"""Alarm latency: the expiry's tick to the first loud sample on the sink's monitor."""
import os
import time

from ..common import median, wait_until
from ..program import countdowns, read_tick_log
from ..sink import SinkRecorder

NAME = "alarm"
TARGETS = {
    "first_alarm_latency_ms": (30.0, "<= 30 ms"),
    "alarm_latency_ms": (15.0, "<= 15 ms"),
}


def run(bench):
    # Each fresh program gives one first alarm (its stream was made ready when
    # the sound was chosen, so this is no slower by design); the last one goes on
    # for the later alarms.
    fresh_programs = 3 if bench.args.quick else 7
    later = 3 if bench.args.quick else 7
    recorder = SinkRecorder()
    firsts, latencies = [], []
    try:
        time.sleep(0.5)
        for fresh in range(fresh_programs):
            program = bench.start_naksuri(tick_log=bench.tick_log_path(f"alarm{fresh}"))
            try:
                program.choose_sound(bench.tone)
                countdowns_here = 1 + (later if fresh == fresh_programs - 1 else 0)
                for index in range(countdowns_here):
                    program.type_time(0, 2)
                    def expired():
                        runs = countdowns(read_tick_log(program.tick_log))
                        return len(runs) == index + 1 and len(runs[-1][1]) >= 2
                    if not wait_until(expired, 10, 0.05):
                        raise RuntimeError("alarm countdown did not expire")
                    expiry = countdowns(read_tick_log(program.tick_log))[-1][1][1]
                    onset = wait_until(lambda: [t for t in recorder.onsets if t >= expiry], 5, 0.02)
                    latency = (onset[0] - expiry) / 1e6 if onset else float("inf")
                    (latencies if index > 0 else firsts).append(latency)
                    time.sleep(0.8)  # the tone ends, silence separates the next onset
            finally:
                program.stop()
    finally:
        recorder.stop()
    bench.results["alarm"] = {
        "sound_server": os.environ.get("NAKSURI_SOUND", "pulseaudio"),
        "first_samples_ms": firsts,
        "first_median_ms": median(firsts),
        "first_max_ms": max(firsts),
        "samples_ms": latencies,
        "median_ms": median(latencies),
        "max_ms": max(latencies),
        "first": f"the first alarm of {fresh_programs} fresh programs",
        "later": f"{later} alarms after the first in one program",
    }



def report(results, table):
    if "alarm" in results:
        a = results["alarm"]
        server = a.get("sound_server", "pulseaudio")
        table.row(f"first alarm latency ({server})",
                  f"{a['first_median_ms']:.1f} ms median, max {a['first_max_ms']:.1f}",
                  "first_alarm_latency_ms", a["first_median_ms"])
        table.row(f"later alarm latency ({server})", f"{a['median_ms']:.1f} ms median, max {a['max_ms']:.1f}",
                  "alarm_latency_ms", a["median_ms"])
    table.failed(NAME, "alarm latency (after warm-up)", "alarm_latency_ms")
