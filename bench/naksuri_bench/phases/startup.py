# SPDX-License-Identifier: MIT
"""Start-up: exec to the main window mapped and painted, against the bare window."""
import re
import subprocess
import time

from ..common import median, percentile

NAME = "startup"
TARGETS = {"startup_ratio": (1.1, "<= 1.1x")}


def run(bench):
    # Interleaved pairs, the same count in every mode: start-up is short and
    # noisy, and its spread is part of the figure.
    rounds = 15
    times = {"naksuri": [], "bare": []}
    mapped = {"naksuri": [], "bare": []}
    for round_ in range(rounds + 1):  # the first round only warms the caches
        for name, path in (("bare", bench.bare), ("naksuri", bench.naksuri)):
            result = subprocess.run([bench.probe, "--timeout", "20000", path],
                                    capture_output=True, text=True, timeout=60)
            match = re.search(r"startup_ms ([\d.]+) mapped_ms ([\d.]+)", result.stdout)
            if not match:
                raise RuntimeError(f"start-up probe failed: {result.stderr.strip()}")
            if round_ > 0:
                times[name].append(float(match.group(1)))
                mapped[name].append(float(match.group(2)))
            time.sleep(0.3)
    # Each round's own ratio shows the spread: both programs met the same
    # load in that round.
    ratios = [n / b for n, b in zip(times["naksuri"], times["bare"])]
    bench.results["startup"] = {
        "samples_ms": times,
        "mapped_samples_ms": mapped,
        "naksuri_ms": median(times["naksuri"]),
        "bare_ms": median(times["bare"]),
        "ratio": median(times["naksuri"]) / median(times["bare"]),
        "round_ratios": ratios,
        "round_ratio_p10": percentile(ratios, 0.1),
        "round_ratio_p90": percentile(ratios, 0.9),
    }


def report(results, table):
    if "startup" in results:
        s = results["startup"]
        table.row("start-up to painted window", f"{s['naksuri_ms']:.1f} ms vs bare {s['bare_ms']:.1f} ms")
        table.row(f"start-up ratio (median of {len(s['round_ratios'])} interleaved runs)",
                  f"{s['ratio']:.2f}x (runs p10-p90 {s['round_ratio_p10']:.2f}-{s['round_ratio_p90']:.2f})",
                  "startup_ratio", s["ratio"])
    table.failed(NAME, "start-up ratio", "startup_ratio")
