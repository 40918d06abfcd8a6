# SPDX-License-Identifier: MIT
"""Tick accuracy over whole countdowns, and memory after them with a sound chosen
and played."""
import statistics
import time

from ..common import TICK_NS, median, percentile, wait_until, xdotool
from ..process import private_mib, rss_mib
from ..program import countdowns, read_tick_log

NAME = "ticks"
TARGETS = {
    "tick_max_abs_error_ms": (5.0, "<= 5 ms"),
    "expiry_error_ms": (5.0, "<= 5 ms"),
    "long_drift_ms": (10.0, "<= 10 ms"),
    "rss_over_bare_mib": (8.0, "<= bare + 8"),
}


def run(bench):
    if bench.args.long:
        instances, minutes, seconds = 1, 59, 59
    else:
        instances, minutes, seconds = (1 if bench.args.quick else 3), 2, 0
    total = minutes * 60 + seconds
    programs = []
    rss_after_dialog = []
    private_after_dialog = []
    for index in range(instances):
        program = bench.start_naksuri(tick_log=bench.tick_log_path(f"ticks{index}"))
        programs.append(program)
        program.move_to(100 + 250 * index, 100)
        program.choose_sound(bench.tone)
        time.sleep(1)
        rss_after_dialog.append(rss_mib(program.pid))
        private_after_dialog.append(private_mib(program.pid))
        program.type_time(minutes, seconds)
        if not wait_until(lambda: countdowns(read_tick_log(program.tick_log)), 5):
            raise RuntimeError("typing the time did not start the countdown")
    # Nothing is touched while they count: the pointer is off the windows.
    xdotool("mousemove", "0", "0")
    for program in programs:
        def expired(program=program):
            runs = countdowns(read_tick_log(program.tick_log))
            return bool(runs) and len(runs[-1][1]) >= total
        if not wait_until(expired, total + 30, 0.5):
            raise RuntimeError(f"countdown of {total} s did not expire in time")
    time.sleep(2)  # the 0.3 s alarm has played and its sink is released
    per_run = []
    rss_after = []
    for program in programs:
        runs = countdowns(read_tick_log(program.tick_log))
        if len(runs) != 1 or len(runs[0][1]) != total:
            raise RuntimeError(f"expected one countdown of {total} ticks, the log holds "
                               f"{[len(ticks) for _, ticks in runs]}")
        start, ticks = runs[0]
        errors = [(t - (start + (n + 1) * TICK_NS)) / 1e6 for n, t in enumerate(ticks)]
        jitter = [abs((b - a) - TICK_NS) / 1e6 for a, b in zip(ticks, ticks[1:])]
        head = errors[: min(10, len(errors))]
        tail = errors[-min(10, len(errors)):]
        per_run.append({
            "ticks": len(ticks),
            "max_abs_error_ms": max(abs(e) for e in errors),
            "mean_error_ms": statistics.fmean(errors),
            "p99_jitter_ms": percentile(jitter, 0.99),
            "expiry_error_ms": errors[total - 1],
            "drift_ms": statistics.fmean(tail) - statistics.fmean(head),
            "errors_ms": [round(e, 3) for e in errors],
        })
        rss_after.append(rss_mib(program.pid))
        if not program.alive():
            raise RuntimeError("naksuri ended during the countdown")
        program.stop()
    bench.results["ticks"] = {
        "countdown_s": total,
        "instances_at_once": instances,
        "runs": per_run,
        "max_abs_error_ms": median([r["max_abs_error_ms"] for r in per_run]),
        "worst_abs_error_ms": max(r["max_abs_error_ms"] for r in per_run),
        "p99_jitter_ms": median([r["p99_jitter_ms"] for r in per_run]),
        "expiry_error_ms": median([r["expiry_error_ms"] for r in per_run]),
        "drift_ms": median([r["drift_ms"] for r in per_run]),
    }
    bare = []
    bare_private = []
    for _ in range(3):
        program = bench.start_bare()
        program.activate()
        time.sleep(5)
        bare.append(rss_mib(program.pid))
        bare_private.append(private_mib(program.pid))
        program.stop()
    bench.results["memory_after_countdown"] = {
        "naksuri_after_file_dialog_mib": median(rss_after_dialog),
        "naksuri_private_after_file_dialog_mib": median(private_after_dialog),
        "bare_private_mib": median(bare_private),
        "naksuri_samples_mib": rss_after,
        "bare_samples_mib": bare,
        "naksuri_mib": median(rss_after),
        "bare_mib": median(bare),
        "over_bare_mib": median(rss_after) - median(bare),
    }



def report(results, table):
    if "ticks" in results:
        t = results["ticks"]
        label = f"{t['countdown_s']} s countdown, median of {len(t['runs'])}"
        table.row(f"tick max |error| ({label})",
                  f"{t['max_abs_error_ms']:.2f} ms (worst {t['worst_abs_error_ms']:.2f})",
                  "tick_max_abs_error_ms", t["worst_abs_error_ms"])
        table.row("tick p99 jitter", f"{t['p99_jitter_ms']:.2f} ms")
        table.row("expiry error", f"{t['expiry_error_ms']:.2f} ms", "expiry_error_ms", abs(t["expiry_error_ms"]))
        # Drift is only meaningful over the whole hour of a --long run.
        if t["countdown_s"] >= 3599:
            table.row("drift (last 10 vs first 10 ticks)", f"{t['drift_ms']:.2f} ms", "long_drift_ms",
                      abs(t["drift_ms"]))
        else:
            table.row("drift (last 10 vs first 10 ticks)", f"{t['drift_ms']:.2f} ms")
    table.failed(NAME, "tick accuracy, memory after countdown with sound", "tick_max_abs_error_ms")
    if "memory_after_countdown" in results:
        m = results["memory_after_countdown"]
        after_dialog = m["naksuri_after_file_dialog_mib"] - m["bare_mib"]
        table.row("RSS after file dialog (sound chosen)",
                  f"{m['naksuri_after_file_dialog_mib']:.1f} MiB (+{after_dialog:.1f})",
                  "rss_over_bare_mib", after_dialog)
        private_over = m["naksuri_private_after_file_dialog_mib"] - m["bare_private_mib"]
        table.row("private (dirty) memory after file dialog",
                  f"{m['naksuri_private_after_file_dialog_mib']:.1f} MiB, bare {m['bare_private_mib']:.1f} "
                  f"(+{private_over:.1f})")
        table.row("RSS after countdown with sound",
                  f"{m['naksuri_mib']:.1f} MiB, bare {m['bare_mib']:.1f} (+{m['over_bare_mib']:.1f})",
                  "rss_over_bare_mib", m["over_bare_mib"])
