# SPDX-License-Identifier: MIT
"""Alarm latency after the sound server restarted or hung, on a server of the
phase's own: the next alarm must be as quick as any other. Also whether the
rest of an alarm cut off by a hung server is played late once it runs again,
and how much of it."""
import os
import time

from ..common import median, wait_until, xdotool
from ..program import countdowns, read_tick_log
from ..sink import SinkRecorder
from ..sounds import write_tone
from ..soundserver import SoundServer

NAME = "recovery"
TARGETS = {"recovered_alarm_latency_ms": (15.0, "<= 15 ms")}

# Loud sound heard after a hung server runs again, in seconds, that counts as
# the rest of the alarm played late rather than the last milliseconds on their
# way to the recorder when the server was held.
STALE_S = 0.05

# Time given to the program after the server is back, before the countdown
# (of two seconds more) that ends in the measured alarm.
SETTLE_S = 1.0


class Rig:
    """The program on the phase's own server, and the recorder of its null sink."""

    def __init__(self, bench, server, name):
        self.bench = bench
        self.server = server
        self.recorder = SinkRecorder(server.address)
        self.program = bench.start_naksuri(tick_log=bench.tick_log_path(name))
        self.alarms = 0

    def new_recorder(self):
        """The recorder is the server's client too: after a restart it needs a new one."""
        self.recorder.stop()
        self.recorder = SinkRecorder(self.server.address)
        time.sleep(0.5)

    def expire(self):
        """Runs a two-second countdown to its end; when it expired, on the tick log's clock."""
        self.program.type_time(0, 2)
        self.alarms += 1

        def expired():
            runs = countdowns(read_tick_log(self.program.tick_log))
            return len(runs) == self.alarms and len(runs[-1][1]) >= 2
        if not wait_until(expired, 10, 0.05):
            raise RuntimeError("the countdown did not expire")
        return countdowns(read_tick_log(self.program.tick_log))[-1][1][1]

    def latency(self):
        """The expiry to the first loud sample of the sink, in ms."""
        expiry = self.expire()
        onset = wait_until(lambda: [t for t in self.recorder.onsets if t >= expiry], 5, 0.02)
        time.sleep(0.8)  # the tone ends, silence separates the next onset
        return (onset[0] - expiry) / 1e6 if onset else float("inf")

    def close_box(self, before, timeout):
        """Waits for an error box of the program and closes it; whether one came."""
        box = wait_until(lambda: (self.program.windows() - before) or None, timeout)
        if not box:
            return False
        window = sorted(box)[0]
        xdotool("windowactivate", "--sync", window)
        xdotool("key", "Return")
        if not wait_until(lambda: window not in self.program.windows(), 5):
            raise RuntimeError("the error box did not close")
        return True

    def stop(self):
        self.program.stop()
        self.recorder.stop()


def run(bench):
    kind = os.environ.get("NAKSURI_SOUND", "pulseaudio")
    rounds = 3 if bench.args.quick else 7
    folder = os.path.join(bench.work, "server")
    os.makedirs(folder)
    server = SoundServer(folder, kind)
    desktop_server = os.environ.get("PULSE_SERVER")
    restarted, hung, stale, boxes = [], [], [], 0
    rig = None
    try:
        server.start()
        os.environ["PULSE_SERVER"] = server.address  # the programs started from here on
        rig = Rig(bench, server, "recovery")
        rig.program.choose_sound(bench.tone)
        time.sleep(0.5)
        rig.latency()  # an ordinary alarm first
        for _ in range(rounds):
            # Restarted while the program waits for its next countdown.
            server.kill()
            server.start()
            rig.new_recorder()
            time.sleep(SETTLE_S)
            restarted.append(rig.latency())

            # Hung when an alarm is due: that one gets the error box; the server
            # then runs again, and the next alarm is measured.
            server.hold()
            before = rig.program.windows()
            rig.expire()
            boxes += rig.close_box(before, 10)
            server.resume()
            time.sleep(SETTLE_S)
            hung.append(rig.latency())
        rig.stop()

        # Hung in the middle of a long alarm, for longer than the program
        # waits for an answer, then running again: is the rest played late?
        long_tone = os.path.join(bench.work, "long-tone.wav")
        write_tone(long_tone, seconds=8)
        rig = Rig(bench, server, "recovery-stale")
        rig.program.choose_sound(long_tone)
        time.sleep(0.5)
        for _ in range(max(1, rounds // 2)):
            expiry = rig.expire()
            if not wait_until(lambda: [t for t in rig.recorder.onsets if t >= expiry], 5, 0.02):
                raise RuntimeError("the long alarm was not heard")
            time.sleep(0.5)
            server.hold()
            time.sleep(5)
            heard_before = rig.recorder.sound_samples
            server.resume()
            # The recorder was held with the server: what the server plays
            # once it runs again reaches it, at once (a null sink renders the
            # time it missed in one go) or in time.
            time.sleep(4)
            stale.append((rig.recorder.sound_samples - heard_before) / SinkRecorder.RATE)
            time.sleep(4)  # whatever was left has ended
    finally:
        if rig:
            rig.stop()
        server.stop()
        if desktop_server is None:
            os.environ.pop("PULSE_SERVER", None)
        else:
            os.environ["PULSE_SERVER"] = desktop_server
    bench.results["recovery"] = {
        "sound_server": kind,
        "after_restart_ms": restarted,
        "after_restart_median_ms": median(restarted),
        "after_restart_max_ms": max(restarted),
        "after_hang_ms": hung,
        "after_hang_median_ms": median(hung),
        "after_hang_max_ms": max(hung),
        "boxes_while_hung": boxes,
        "hung_alarms": rounds,
        "stale_rest_s": stale,
        "stale_rest_heard": sum(1 for s in stale if s >= STALE_S),
        "stale_tries": len(stale),
    }


def report(results, table):
    if "recovery" in results:
        r = results["recovery"]
        server = r["sound_server"]
        table.row(f"alarm latency after a server restart ({server})",
                  f"{r['after_restart_median_ms']:.1f} ms median, max {r['after_restart_max_ms']:.1f}",
                  "recovered_alarm_latency_ms", r["after_restart_median_ms"])
        table.row(f"alarm latency after a hang ({server})",
                  f"{r['after_hang_median_ms']:.1f} ms median, max {r['after_hang_max_ms']:.1f}",
                  "recovered_alarm_latency_ms", r["after_hang_median_ms"])
        table.row(f"alarm due while the server hangs: error box ({server})",
                  f"{r['boxes_while_hung']} of {r['hung_alarms']}", "all",
                  r["boxes_while_hung"] == r["hung_alarms"])
        if "stale_rest_s" in r:
            seconds = ", ".join(f"{s:.2f}" for s in r["stale_rest_s"])
            table.row(f"rest of a hung alarm played late ({server})",
                      f"{r['stale_rest_heard']} of {r['stale_tries']} ({seconds} s of it)", "none",
                      r["stale_rest_heard"] == 0)
    table.failed(NAME, "alarm latency after a server restart or hang", "recovered_alarm_latency_ms")
