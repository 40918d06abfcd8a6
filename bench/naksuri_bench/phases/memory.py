# SPDX-License-Identifier: MIT
"""Memory after 5 s idle, against the bare window."""
import time

from ..common import median
from ..process import rss_mib

NAME = "memory"
TARGETS = {"rss_over_bare_mib": (8.0, "<= bare + 8")}


def run(bench):
    rounds = 3
    rss = {"naksuri": [], "bare": []}
    for _ in range(rounds):
        for name in ("bare", "naksuri"):
            program = bench.start_bare() if name == "bare" else bench.start_naksuri()
            program.activate()
            time.sleep(5)
            rss[name].append(rss_mib(program.pid))
            program.stop()
    bench.results["memory_idle"] = {
        "samples_mib": rss,
        "naksuri_mib": median(rss["naksuri"]),
        "bare_mib": median(rss["bare"]),
        "over_bare_mib": median(rss["naksuri"]) - median(rss["bare"]),
    }


def report(results, table):
    if "memory_idle" in results:
        m = results["memory_idle"]
        table.row("RSS after 5 s idle",
                  f"{m['naksuri_mib']:.1f} MiB, bare {m['bare_mib']:.1f} (+{m['over_bare_mib']:.1f})",
                  "rss_over_bare_mib", m["over_bare_mib"])
    table.failed(NAME, "RSS after 5 s idle", "rss_over_bare_mib")
