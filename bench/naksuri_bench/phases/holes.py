# SPDX-License-Identifier: MIT
"""Holes in the alarm on a busy machine: a 4 s ring played again and again
while busy loops keep both cores loaded (four, or --busy-loops), by Naksuri
and by paplay in turns, with the null sink recorded throughout. With
--stall-ms each player is also held stopped that long once its sound is
heard, as a machine too busy to run it would. A hole is a stretch of 3 ms or
more of digital silence inside the sound; the heard length is from its first
loud sample to its last, against the 4 s of the file."""
import os
import signal
import subprocess
import time

from ..common import log, median, wait_until
from ..program import end_process
from ..sink import SinkTape
from ..sounds import write_ring

NAME = "holes"
TARGETS = {
    "alarm_holes": (0, "no hole"),
    "alarm_length_error_pct": (5.0, "<= 5 %"),
}

RING_SECONDS = 4.0
HOLE_MS = 3
SILENT = 16  # a sample at most this loud is silence (of 32767)
LOUD = 1000  # a sample this loud is the sound


def run(bench):
    plays = 4 if bench.args.quick else 8
    busy_loops = bench.args.busy_loops
    stall = bench.args.stall_ms / 1000
    ring = os.path.join(bench.work, "ring.wav")
    write_ring(ring, RING_SECONDS)
    program = bench.start_naksuri(tick_log=bench.tick_log_path("holes"))
    program.choose_sound(ring)
    tape = SinkTape()
    # Bounded however the phase ends, and ended by PID below.
    bound = str(int(plays * 2 * 25 + 60))
    loops = [subprocess.Popen(["timeout", bound, "yes"], stdout=subprocess.DEVNULL)
             for _ in range(busy_loops)]
    spans = {"naksuri": [], "paplay": []}
    try:
        # The recording has run a second: until then a quiet stretch cannot
        # be told from one not yet recorded.
        if not wait_until(lambda: tape.frames() >= SinkTape.RATE, 15, 0.1):
            raise RuntimeError("the null sink's recording did not start")
        for index in range(plays):
            for player in ("naksuri", "paplay"):
                first = tape.frames()
                if player == "naksuri":
                    program.type_time(0, 1)
                    paplay = None
                else:
                    paplay = subprocess.Popen(["paplay", ring], stderr=subprocess.DEVNULL)
                if not wait_until(lambda: not tape.quiet_for(0.2, LOUD), 15, 0.1):
                    raise RuntimeError(f"{player}: play {index + 1} was not heard")
                if stall:
                    stall_player(program.pid if paplay is None else paplay.pid, stall)
                # Over once a whole second after it is quiet.
                if not wait_until(lambda: tape.quiet_for(1.0, LOUD), 20, 0.1):
                    raise RuntimeError(f"{player}: play {index + 1} did not end")
                if paplay:
                    paplay.wait(10)
                spans[player].append((first, tape.frames()))
                log(f"bench: holes: {player} play {index + 1} of {plays} recorded")
        if not program.alive():
            raise RuntimeError("naksuri ended while it played")
    finally:
        for loop in loops:
            end_process(loop)
        program.stop()
        tape.stop()
    results = {"sound_server": os.environ.get("NAKSURI_SOUND", "pulseaudio"),
               "plays": plays, "busy_loops": busy_loops, "stall_ms": bench.args.stall_ms, "ring_s": RING_SECONDS}
    for player, player_spans in spans.items():
        heard = [measure(tape.louder(first, last), SinkTape.RATE) for first, last in player_spans]
        holes = [h for play in heard for h in play["holes_ms"]]
        lengths = [play["length_s"] for play in heard]
        results[player] = {
            "plays": heard,
            "plays_with_holes": sum(1 for play in heard if play["holes_ms"]),
            "holes": len(holes),
            "longest_hole_ms": max(holes, default=0.0),
            "length_median_s": median(lengths),
            "length_worst_error_pct": max(abs(l - RING_SECONDS) / RING_SECONDS * 100 for l in lengths),
        }
    bench.results["holes"] = results


def stall_player(pid, seconds):
    """Holds the player's every thread for a while, as a machine that does not
    run it does, just after its sound was first heard."""
    os.kill(pid, signal.SIGSTOP)
    try:
        time.sleep(seconds)
    finally:
        os.kill(pid, signal.SIGCONT)


def measure(levels, rate):
    """The holes (their lengths in ms) and the heard length of one play's recording."""
    loud = [i for i, level in enumerate(levels) if level >= LOUD]
    if not loud:
        return {"holes_ms": [], "length_s": 0.0}
    begin, end = loud[0], loud[-1]
    holes = []
    run = 0
    for level in levels[begin:end + 1]:
        if level <= SILENT:
            run += 1
            continue
        if run * 1000 >= HOLE_MS * rate:
            holes.append(round(run * 1000 / rate, 1))
        run = 0
    return {"holes_ms": holes, "length_s": round((end - begin + 1) / rate, 3)}


def report(results, table):
    if "holes" in results:
        h = results["holes"]
        server = h["sound_server"]
        for player in ("naksuri", "paplay"):
            p = h[player]
            load = f"{h['busy_loops']} busy loops" + (
                f", held {h['stall_ms']} ms" if h.get("stall_ms") else "")
            label = f"holes, {load} ({server}), {'Naksuri' if player == 'naksuri' else 'paplay'}"
            value = (f"{p['plays_with_holes']} of {len(p['plays'])} plays, {p['holes']} holes, "
                     f"longest {p['longest_hole_ms']:.1f} ms")
            length = (f"{p['length_median_s']:.3f} s median of {RING_SECONDS:.0f} s, "
                      f"worst {p['length_worst_error_pct']:.1f} % off")
            if player == "naksuri":
                table.row(label, value, "alarm_holes", p["holes"])
                table.row(f"heard length ({server}), Naksuri", length, "alarm_length_error_pct",
                          p["length_worst_error_pct"])
            else:
                table.row(label, value)
                table.row(f"heard length ({server}), paplay", length)
    table.failed(NAME, "holes in the alarm under load", "alarm_holes")
