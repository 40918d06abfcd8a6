# SPDX-License-Identifier: MIT
"""Memory over many openings of the file dialog, cancelled and with a sound
chosen, driven from outside with xdotool as a user would: what each opening
leaves behind once the first has loaded the dialog's code and fonts."""
import time

from ..common import log, wait_until, xdotool
from ..process import private_mib, rss_mib

NAME = "dialog"
TARGETS = {"dialog_growth_mib": (0.5, "<= 0.5 MiB")}

# Openings counted after the first: standard and long runs as a day's heavy
# use would have them; a quick run fewer, for a rougher figure.
OPENINGS = {"standard": 500, "long": 500, "quick": 100}


def dialog_windows(program, before):
    return program.windows() - before or None


def open_dialog(program, before):
    xdotool("mousemove", "--window", program.window, "82", "10", "click", "1")
    dialog = wait_until(lambda: dialog_windows(program, before), 10)
    if not dialog:
        raise RuntimeError("the file dialog did not open")
    # Keys go to the dialog only once it has the focus.
    if not wait_until(lambda: xdotool("getactivewindow") in dialog, 10):
        raise RuntimeError("the file dialog did not take the focus")


def close_dialog(program, before, keys):
    for key in keys:
        xdotool(*key)
    if not wait_until(lambda: not dialog_windows(program, before), 10):
        raise RuntimeError("the file dialog did not close")
    xdotool("mousemove", "0", "0")


def openings(program, count, keys):
    program.activate()
    before = program.windows()
    for _ in range(count):
        open_dialog(program, before)
        close_dialog(program, before, keys)
        # Back in the main window's own loop, as between a user's clicks.
        wait_until(lambda: xdotool("getactivewindow") == program.window, 5)


def settled_rss(pid):
    """RSS once the program has been idle for a moment after the last opening."""
    time.sleep(2)
    return rss_mib(pid)


def run(bench):
    count = OPENINGS[bench.args.mode]
    keys = {
        "cancelled": [("key", "Escape")],
        "chosen": [("key", "ctrl+a"), ("type", "--delay", "2", bench.tone), ("key", "Return")],
    }
    results = {"openings": count}
    bare = bench.start_bare()
    bare.activate()
    time.sleep(5)
    results["bare_mib"] = rss_mib(bare.pid)
    bare.stop()
    for name, close_keys in keys.items():
        program = bench.start_naksuri()
        openings(program, 1, close_keys)
        first = settled_rss(program.pid)
        first_private = private_mib(program.pid)
        began = time.monotonic()
        openings(program, count, close_keys)
        after = settled_rss(program.pid)
        results[name] = {
            "after_first_mib": first,
            "after_all_mib": after,
            "growth_mib": after - first,
            "private_growth_mib": private_mib(program.pid) - first_private,
            "seconds": time.monotonic() - began,
        }
        log(f"bench: dialog {name}: {first:.2f} -> {after:.2f} MiB over {count} openings")
        program.stop()
    bench.results["dialog"] = results


def report(results, table):
    if "dialog" in results:
        d = results["dialog"]
        for name in ("cancelled", "chosen"):
            m = d[name]
            table.row(f"RSS growth, {d['openings']} file dialogs {name} (after the first)",
                      f"{m['growth_mib']:+.2f} MiB ({m['after_first_mib']:.1f} -> "
                      f"{m['after_all_mib']:.1f}; bare window {d['bare_mib']:.1f})",
                      "dialog_growth_mib", m["growth_mib"])
    table.failed(NAME, "RSS growth over file dialogs", "dialog_growth_mib")
