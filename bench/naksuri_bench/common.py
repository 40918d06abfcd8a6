# SPDX-License-Identifier: MIT
"""Small helpers every probe and phase uses: logging, clocks, medians, waiting."""
import statistics
import subprocess
import sys
import time

MIB = 1024 * 1024
TICK_NS = 1_000_000_000


def log(message):
    print(message, file=sys.stderr, flush=True)


def boot_ns():
    # The clock the program's timer and its tick log use.
    return time.clock_gettime_ns(time.CLOCK_BOOTTIME)


def median(values):
    return statistics.median(values) if values else float("nan")


def percentile(values, fraction):
    if not values:
        return float("nan")
    ordered = sorted(values)
    index = min(len(ordered) - 1, max(0, round(fraction * (len(ordered) - 1))))
    return ordered[index]


def wait_until(condition, timeout, step=0.05):
    """Polls condition() until it returns something true or timeout seconds pass."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result or time.monotonic() >= deadline:
            return result
        time.sleep(step)


def xdotool(*args, check=False):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=15)
    if check and result.returncode != 0:
        raise RuntimeError(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
    return result.stdout.strip()
