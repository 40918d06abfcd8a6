# SPDX-License-Identifier: MIT
"""The phases, in the order a full run takes them. Each module has NAME (what
--only takes), TARGETS (the figures it promises: key -> (limit, as shown)),
run(bench) and report(results, table)."""
from . import alarm, dialog, holes, idle, large, memory, recovery, startup, ticks

PHASES = [startup, memory, dialog, idle, ticks, alarm, recovery, holes, large]
