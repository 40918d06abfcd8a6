#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures Naksuri on the headless desktop against a bare Qt window.

Run through bench/run, which builds build-bench/ with the tick hook compiled in
and starts this script inside scripts/with-desktop. Every comparative figure is
a ratio or difference against the bare window measured in the same run, and
every figure is a median of several runs or measuring windows: the machine is
shared and noisy. The phases live in naksuri_bench/phases/, each with its own
report rows and targets.
"""
import argparse
import json
import os
import signal
import sys
import time

from naksuri_bench.common import log
from naksuri_bench.context import Bench
from naksuri_bench.phases import PHASES
from naksuri_bench.program import Program
from naksuri_bench.table import Table


def report(results):
    targets = {}
    for phase in PHASES:
        targets.update(phase.TARGETS)
    table = Table(targets, results.get("errors", {}))
    for phase in PHASES:
        phase.report(results, table)
    return table.text()


def main():
    phases = {phase.NAME: phase for phase in PHASES}
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--quick", action="store_true", help="10 s idle windows, fewer runs")
    parser.add_argument("--long", action="store_true", help="one 59:59 countdown (an hour)")
    parser.add_argument("--only", default="", help="comma-separated phases: " + ",".join(phases))
    parser.add_argument("--busy-loops", type=int, default=4,
                        help="busy loops beside the holes phase's plays (default 4)")
    parser.add_argument("--stall-ms", type=int, default=0,
                        help="the holes phase holds each player stopped this long once heard")
    args = parser.parse_args()
    args.mode = "long" if args.long else "quick" if args.quick else "standard"
    chosen = [p for p in args.only.split(",") if p] or list(phases)
    unknown = [p for p in chosen if p not in phases]
    if unknown:
        parser.error(f"unknown phase(s): {', '.join(unknown)}")

    # Ended by a signal: the finally below still stops every program started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    bench = Bench(args)
    failed = None
    try:
        for name in chosen:
            log(f"bench: {name} ...")
            began = time.monotonic()
            try:
                phases[name].run(bench)
            except Exception as error:  # a failed phase still lets the others report
                failed = failed or error
                bench.results.setdefault("errors", {})[name] = str(error)
                log(f"bench: {name} failed: {error}")
            finally:
                Program.stop_all()  # a failed phase leaves nothing behind for the next
            log(f"bench: {name} took {time.monotonic() - began:.0f} s")
    finally:
        Program.stop_all()
        bench.clean_up()
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "w") as out:
        json.dump(bench.results, out, indent=1)
    print(report(bench.results))
    print(f"\nfull results: {args.out}")
    if failed:
        print(f"FAILED: {', '.join(bench.results['errors'])}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
