# SPDX-License-Identifier: MIT
"""Idle cost, stopped and running: CPU time and wake-ups against the bare window."""
import time

from ..common import median
from ..process import proc_delta, proc_sample
from ..program import Program

NAME = "idle"
TARGETS = {"stopped_cpu_s_per_min": (0.01, "<= 0.01 s")}


def run(bench):
    duration = 10 if bench.args.quick else 60
    window = 5 if bench.args.quick else 10
    results = {"duration_s": duration, "window_s": window}
    # focused: the caret blinks in the focused field, as while a user waits;
    # unfocused: another window has the focus, so only our own work is left.
    states = [
        ("stopped", "naksuri", duration), ("stopped", "bare", duration),
        ("stopped_unfocused", "naksuri", duration // 2), ("stopped_unfocused", "bare", duration // 2),
        # a sound chosen: its stream waits at the sound server, and costs nothing while it waits
        ("stopped_sound", "naksuri", duration),
        ("running", "naksuri", duration), ("running", "bare", duration),
        ("running", "bare_steady_caret", duration // 2),
    ]
    for state, name, seconds in states:
        holder = None
        if name == "naksuri":
            program = bench.start_naksuri()
        else:
            args = (["--run"] if state == "running" else []) + (
                ["--steady-caret"] if name == "bare_steady_caret" else [])
            program = Program(bench.bare, "Bare", args=args)
        try:
            if name == "naksuri" and state == "running":
                program.type_time(30, 0)
            else:
                program.activate()
            if state == "stopped_sound":
                program.choose_sound(bench.tone)
                program.activate()
            if state.endswith("unfocused"):
                holder = Program(bench.bare, "Bare")
                holder.activate()
            time.sleep(3)  # start-up work (centring, first paints) is over
            samples = [proc_sample(program.pid)]
            for _ in range(max(1, seconds // window)):
                time.sleep(window)
                samples.append(proc_sample(program.pid))
            if not program.alive():
                raise RuntimeError(f"{name} ended while measured idle")
        finally:
            program.stop()
            if holder:
                holder.stop()
        windows = [proc_delta(program.pid, a, b) for a, b in zip(samples, samples[1:])]
        whole = proc_delta(program.pid, samples[0], samples[-1])
        results[f"{name}_{state}"] = {
            "seconds": round(whole["seconds"], 1),
            "cpu_s_per_min": median([w["cpu_s"] / w["seconds"] * 60 for w in windows]),
            "cpu_s_per_30s": median([w["cpu_s"] / w["seconds"] * 30 for w in windows]),
            "wakeups_per_s": median([w["wakeups"] / w["seconds"] for w in windows]),
            "main_wakeups_per_s": median([w["main_wakeups"] / w["seconds"] for w in windows]),
            "threads": {
                key: {"cpu_s": round(v["cpu_s"], 4),
                      "wakeups_per_s": round(v["wakeups"] / whole["seconds"], 2)}
                for key, v in whole["threads"].items()
            },
        }
    bench.results["idle"] = results



def report(results, table):
    if "idle" in results:
        i = results["idle"]
        for state in ("stopped", "stopped_unfocused", "running"):
            n, b = i[f"naksuri_{state}"], i[f"bare_{state}"]
            label = state.replace("_", ", ")
            if state.startswith("stopped"):
                table.row(f"{label}: CPU per minute",
                          f"{n['cpu_s_per_min']:.4f} s (bare {b['cpu_s_per_min']:.4f})",
                          "stopped_cpu_s_per_min", n["cpu_s_per_min"])
            else:
                table.row(f"{label}: CPU per 30 s", f"{n['cpu_s_per_30s']:.4f} s (bare {b['cpu_s_per_30s']:.4f})",
                          "<= bare", n["cpu_s_per_30s"] <= b["cpu_s_per_30s"])
            table.row(f"{label}: wake-ups/s, main thread",
                      f"{n['main_wakeups_per_s']:.2f} (bare {b['main_wakeups_per_s']:.2f})",
                      "<= bare", n["main_wakeups_per_s"] <= b["main_wakeups_per_s"] + 0.1)
            table.row(f"{label}: wake-ups/s, all threads",
                      f"{n['wakeups_per_s']:.2f} (bare {b['wakeups_per_s']:.2f})")
        if "naksuri_stopped_sound" in i:
            n = i["naksuri_stopped_sound"]
            table.row("stopped, a sound chosen: CPU per minute", f"{n['cpu_s_per_min']:.4f} s",
                      "stopped_cpu_s_per_min", n["cpu_s_per_min"])
            table.row("stopped, a sound chosen: wake-ups/s, all threads",
                      f"{n['wakeups_per_s']:.2f} (main {n['main_wakeups_per_s']:.2f})",
                      "0", n["wakeups_per_s"] < 0.1)
        steady = i["bare_steady_caret_running"]
        table.row("running: bare with a steady caret (toolkit floor)",
                  f"{steady['main_wakeups_per_s']:.2f} wake-ups/s main, {steady['cpu_s_per_30s']:.4f} s CPU/30 s")
    table.failed(NAME, "idle CPU and wake-ups, stopped and running", "stopped_cpu_s_per_min")
