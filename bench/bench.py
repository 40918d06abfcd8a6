#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures Naksuri on the headless desktop against a bare Qt window.

Run through bench/run, which builds build-bench/ with the tick hook compiled in
and starts this script inside scripts/with-desktop. Every comparative figure is
a ratio or difference against the bare window measured in the same run, and
every figure is a median of several runs or measuring windows: the machine is
shared and noisy.
"""
import argparse
import json
import os
import re
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import wave

MIB = 1024 * 1024
TICK_NS = 1_000_000_000

# What Naksuri promises, each figure's limit with the way the report shows it.
# The report's target column and its ok/MISSED verdicts both come from here.
TARGETS = {
    "tick_max_abs_error_ms": (5.0, "<= 5 ms"),
    "expiry_error_ms": (5.0, "<= 5 ms"),
    "long_drift_ms": (10.0, "<= 10 ms"),
    "startup_ratio": (1.1, "<= 1.1x"),
    "rss_over_bare_mib": (8.0, "<= bare + 8"),
    "large_file_rss_growth_mib": (1.0, "<= 1 MiB"),
    "stopped_cpu_s_per_min": (0.01, "<= 0.01 s"),
    "first_alarm_latency_ms": (30.0, "<= 30 ms"),
    "alarm_latency_ms": (15.0, "<= 15 ms"),
}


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


# ---------------------------------------------------------------- /proc figures


def read_status(path):
    fields = {}
    try:
        with open(path) as status:
            for line in status:
                key, _, value = line.partition(":")
                fields[key] = value.strip()
    except OSError:
        pass
    return fields


def proc_sample(pid):
    """RSS and, per thread, CPU time and context switches of a running process."""
    status = read_status(f"/proc/{pid}/status")
    rss_kib = int(status.get("VmRSS", "0 kB").split()[0])
    threads = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        tids = []
    for tid in tids:
        base = f"/proc/{pid}/task/{tid}"
        try:
            with open(f"{base}/schedstat") as schedstat:
                cpu_ns = int(schedstat.read().split()[0])
            with open(f"{base}/comm") as comm:
                name = comm.read().strip()
        except (OSError, ValueError, IndexError):
            continue
        task = read_status(f"{base}/status")
        threads[int(tid)] = {
            "name": name,
            "cpu_ns": cpu_ns,
            "voluntary": int(task.get("voluntary_ctxt_switches", 0)),
            "involuntary": int(task.get("nonvoluntary_ctxt_switches", 0)),
        }
    return {"t": time.monotonic(), "rss_kib": rss_kib, "threads": threads}


def proc_delta(pid, before, after):
    """CPU seconds and wake-ups between two samples, for the main thread and all."""
    seconds = after["t"] - before["t"]
    total_cpu = total_wakeups = 0
    per_thread = {}
    for tid, now in after["threads"].items():
        then = before["threads"].get(tid, {"cpu_ns": 0, "voluntary": 0, "involuntary": 0})
        cpu = (now["cpu_ns"] - then["cpu_ns"]) / 1e9
        wakeups = now["voluntary"] - then["voluntary"]
        total_cpu += cpu
        total_wakeups += wakeups
        key = "main" if tid == pid else now["name"]
        entry = per_thread.setdefault(key, {"cpu_s": 0.0, "wakeups": 0})
        entry["cpu_s"] += cpu
        entry["wakeups"] += wakeups
    main = per_thread.get("main", {"cpu_s": 0.0, "wakeups": 0})
    return {
        "seconds": seconds,
        "cpu_s": total_cpu,
        "wakeups": total_wakeups,
        "main_cpu_s": main["cpu_s"],
        "main_wakeups": main["wakeups"],
        "threads": per_thread,
    }


def rss_mib(pid):
    return proc_sample(pid)["rss_kib"] / 1024


def private_mib(pid):
    """Memory only this process holds: its written (dirty) private pages. RSS
    also counts the clean library and font pages it has touched, which every
    other Qt program shares and the kernel can drop at any time."""
    status = read_status(f"/proc/{pid}/smaps_rollup")
    return int(status.get("Private_Dirty", "0 kB").split()[0]) / 1024


# ---------------------------------------------------------------- programs


def end_process(process):
    """Asks a child to end, and makes it end if it has not within 5 s."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(5)


class Program:
    """One started instance of Naksuri or the bare window, always ended by PID."""

    instances = []

    def __init__(self, path, title, args=(), tick_log=None):
        env = dict(os.environ)
        if tick_log:
            env["NAKSURI_TICK_LOG"] = tick_log
        self.title = title
        self.tick_log = tick_log
        self.process = subprocess.Popen(
            [path, *args], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE
        )
        Program.instances.append(self)
        self.pid = self.process.pid
        self.window = wait_until(self._find_window, 20, 0.05)
        if not self.window:
            self.stop()
            raise RuntimeError(f"{path}: no window titled {title} appeared")

    def _find_window(self):
        found = xdotool("search", "--all", "--onlyvisible", "--pid", str(self.pid), "--name", f"^{self.title}$")
        return found.splitlines()[0] if found else None

    def alive(self):
        return self.process.poll() is None

    def windows(self):
        found = xdotool("search", "--all", "--onlyvisible", "--pid", str(self.pid), "--name", ".*")
        return set(found.splitlines())

    def activate(self):
        xdotool("windowactivate", "--sync", self.window)
        # The pointer stays off the window: hovering starts hint timers.
        xdotool("mousemove", "0", "0")
        # Keys typed next must reach this window and no other.
        if not wait_until(lambda: xdotool("getactivewindow") == self.window, 5):
            raise RuntimeError(f"{self.title} window {self.window} did not take the focus")

    def move_to(self, x, y):
        """Moves the window (once it has centred itself) so that instances started
        side by side do not cover each other's buttons."""
        time.sleep(1)
        xdotool("windowmove", "--sync", self.window, str(x), str(y))

    def type_time(self, minutes, seconds):
        """Types mm, Enter, ss, Enter as a user would: that starts the countdown."""
        self.activate()
        xdotool("type", "--delay", "30", f"{minutes:02d}")
        xdotool("key", "Return")
        xdotool("type", "--delay", "30", f"{seconds:02d}")
        xdotool("key", "Return")

    def choose_sound(self, path):
        """Clicks the sound button and types the file's name into the file dialog."""
        self.activate()
        before = self.windows()
        xdotool("mousemove", "--window", self.window, "82", "10", "click", "1")
        dialog = wait_until(lambda: (self.windows() - before) or None, 10)
        if not dialog:
            raise RuntimeError("the file dialog did not open")
        time.sleep(0.3)  # its name field takes the focus once shown
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "5", path)
        xdotool("key", "Return")
        if not wait_until(lambda: not (self.windows() - before), 10):
            raise RuntimeError("the file dialog did not close")
        xdotool("mousemove", "0", "0")

    def stop(self):
        end_process(self.process)
        if self in Program.instances:
            Program.instances.remove(self)

    @classmethod
    def stop_all(cls):
        for instance in list(cls.instances):
            instance.stop()


def read_tick_log(path):
    events = []
    try:
        with open(path) as lines:
            for line in lines:
                kind, _, value = line.partition(" ")
                if kind in ("S", "T") and value.strip().isdigit():
                    events.append((kind, int(value)))
    except OSError:
        pass
    return events


def countdowns(events):
    """Splits a tick log into runs: (start ns, [tick ns, ...]) per timer start."""
    runs = []
    for kind, at in events:
        if kind == "S":
            runs.append((at, []))
        elif runs:
            runs[-1][1].append(at)
    return runs


# ---------------------------------------------------------------- sound files


def write_tone(path, seconds=0.3, rate=48000):
    """A square wave that is loud from its very first sample: a sharp onset."""
    period = rate // 1000
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        frames = bytearray()
        for i in range(int(seconds * rate)):
            frames += struct.pack("<h", 16000 if (i % period) < period // 2 else -16000)
        out.writeframes(bytes(frames))


def write_huge_silence(path, data_bytes=1 << 30, rate=48000):
    """A valid 16-bit mono WAV of data_bytes, made sparse so it costs no disk or time."""
    header = b"RIFF" + struct.pack("<I", 36 + data_bytes) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    header += b"data" + struct.pack("<I", data_bytes)
    with open(path, "wb") as out:
        out.write(header)
        out.truncate(len(header) + data_bytes)


# ---------------------------------------------------------------- sink recorder


class SinkRecorder:
    """Reads the null sink's monitor with a short latency and notes when each
    sound begins (the arrival of its first loud sample after silence)."""

    RATE = 48000
    LOUD = 2000

    def __init__(self):
        self.onsets = []
        self.process = subprocess.Popen(
            ["parec", "-d", "null.monitor", "--format=s16le", "--channels=2",
             f"--rate={self.RATE}", "--raw", "--latency-msec=2"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
        )
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        quiet = self.RATE  # samples of silence seen in a row
        pending = b""
        fd = self.process.stdout.fileno()
        while True:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                return
            arrived = boot_ns()
            if not chunk:
                return
            # Both channels, each frame read as its louder one: a mono
            # recording on PipeWire sums them and clips.
            data = pending + chunk
            usable = len(data) - len(data) % 4
            pending = data[usable:]
            samples = struct.unpack(f"<{usable // 2}h", data[:usable])
            for value in map(max, map(abs, samples[0::2]), map(abs, samples[1::2])):
                if abs(value) >= self.LOUD:
                    if quiet >= self.RATE // 5:
                        self.onsets.append(arrived)
                    quiet = 0
                else:
                    quiet += 1

    def stop(self):
        end_process(self.process)


# ---------------------------------------------------------------- phases


class Bench:
    def __init__(self, args):
        self.args = args
        build = args.build
        self.naksuri = os.path.join(build, "app", "naksuri")
        self.bare = os.path.join(build, "bench", "bare", "naksuri_bare")
        self.probe = os.path.join(build, "bench", "naksuri_startprobe")
        self.work = tempfile.mkdtemp(prefix="naksuri-bench.")
        self.tone = os.path.join(self.work, "tone.wav")
        write_tone(self.tone)
        self.results = {"mode": args.mode, "started": time.strftime("%Y-%m-%dT%H:%M:%S")}

    def start_naksuri(self, tick_log=None):
        return Program(self.naksuri, "Naksuri", tick_log=tick_log)

    def start_bare(self, running=False):
        return Program(self.bare, "Bare", args=["--run"] if running else [])

    def tick_log_path(self, name):
        return os.path.join(self.work, f"{name}.ticks")

    # 2. Start-up: exec to the main window mapped and painted.
    def startup(self):
        # Interleaved pairs, the same count in every mode: start-up is short and
        # noisy, and its spread is part of the figure.
        rounds = 15
        times = {"naksuri": [], "bare": []}
        mapped = {"naksuri": [], "bare": []}
        for round_ in range(rounds + 1):  # the first round only warms the caches
            for name, path in (("bare", self.bare), ("naksuri", self.naksuri)):
                result = subprocess.run([self.probe, "--timeout", "20000", path],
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
        self.results["startup"] = {
            "samples_ms": times,
            "mapped_samples_ms": mapped,
            "naksuri_ms": median(times["naksuri"]),
            "bare_ms": median(times["bare"]),
            "ratio": median(times["naksuri"]) / median(times["bare"]),
            "round_ratios": ratios,
            "round_ratio_p10": percentile(ratios, 0.1),
            "round_ratio_p90": percentile(ratios, 0.9),
        }

    # 3a. Memory after 5 s idle.
    def memory_idle(self):
        rounds = 3
        rss = {"naksuri": [], "bare": []}
        for _ in range(rounds):
            for name in ("bare", "naksuri"):
                program = self.start_bare() if name == "bare" else self.start_naksuri()
                program.activate()
                time.sleep(5)
                rss[name].append(rss_mib(program.pid))
                program.stop()
        self.results["memory_idle"] = {
            "samples_mib": rss,
            "naksuri_mib": median(rss["naksuri"]),
            "bare_mib": median(rss["bare"]),
            "over_bare_mib": median(rss["naksuri"]) - median(rss["bare"]),
        }

    # 4. Idle cost, stopped and running, each against the bare window.
    def idle_cost(self):
        duration = 10 if self.args.quick else 60
        window = 5 if self.args.quick else 10
        results = {"duration_s": duration, "window_s": window}
        # focused: the caret blinks in the focused field, as while a user waits;
        # unfocused: another window has the focus, so only our own work is left.
        states = [
            ("stopped", "naksuri", duration), ("stopped", "bare", duration),
            ("stopped_unfocused", "naksuri", duration // 2), ("stopped_unfocused", "bare", duration // 2),
            ("running", "naksuri", duration), ("running", "bare", duration),
            ("running", "bare_steady_caret", duration // 2),
        ]
        for state, name, seconds in states:
            holder = None
            if name == "naksuri":
                program = self.start_naksuri()
            else:
                args = (["--run"] if state == "running" else []) + (
                    ["--steady-caret"] if name == "bare_steady_caret" else [])
                program = Program(self.bare, "Bare", args=args)
            try:
                if name == "naksuri" and state == "running":
                    program.type_time(30, 0)
                else:
                    program.activate()
                if state.endswith("unfocused"):
                    holder = Program(self.bare, "Bare")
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
        self.results["idle"] = results

    # 1 and 3b. Tick accuracy over whole countdowns, and memory after them with sound.
    def ticks(self):
        if self.args.long:
            instances, minutes, seconds = 1, 59, 59
        else:
            instances, minutes, seconds = (1 if self.args.quick else 3), 2, 0
        total = minutes * 60 + seconds
        programs = []
        rss_after_dialog = []
        private_after_dialog = []
        for index in range(instances):
            program = self.start_naksuri(tick_log=self.tick_log_path(f"ticks{index}"))
            programs.append(program)
            program.move_to(100 + 250 * index, 100)
            program.choose_sound(self.tone)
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
        self.results["ticks"] = {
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
            program = self.start_bare()
            program.activate()
            time.sleep(5)
            bare.append(rss_mib(program.pid))
            bare_private.append(private_mib(program.pid))
            program.stop()
        self.results["memory_after_countdown"] = {
            "naksuri_after_file_dialog_mib": median(rss_after_dialog),
            "naksuri_private_after_file_dialog_mib": median(private_after_dialog),
            "bare_private_mib": median(bare_private),
            "naksuri_samples_mib": rss_after,
            "bare_samples_mib": bare,
            "naksuri_mib": median(rss_after),
            "bare_mib": median(bare),
            "over_bare_mib": median(rss_after) - median(bare),
        }

    # 5. Alarm latency: expiry tick to the first loud sample on the sink's monitor.
    # The first alarm of a run connects its stream to the sound server; later
    # ones find the program warm. Each fresh program gives one first alarm, the
    # last one goes on for the later ones.
    def alarm_latency(self):
        fresh_programs = 3 if self.args.quick else 7
        later = 3 if self.args.quick else 7
        recorder = SinkRecorder()
        firsts, latencies = [], []
        try:
            time.sleep(0.5)
            for run in range(fresh_programs):
                program = self.start_naksuri(tick_log=self.tick_log_path(f"alarm{run}"))
                try:
                    program.choose_sound(self.tone)
                    countdowns_here = 1 + (later if run == fresh_programs - 1 else 0)
                    for index in range(countdowns_here):
                        program.type_time(0, 2)
                        def expired():
                            runs = countdowns(read_tick_log(program.tick_log))
                            return len(runs) == index + 1 and len(runs[-1][1]) >= 2
                        if not wait_until(expired, 10, 0.05):
                            raise RuntimeError("alarm countdown did not expire")
                        expiry = countdowns(read_tick_log(program.tick_log))[-1][1][1]
                        onset = wait_until(lambda: [t for t in recorder.onsets if t >= expiry], 5, 0.02)
                        latency = (onset[0] - expiry) / 1e6 if onset else float("inf")
                        (latencies if index > 0 else firsts).append(latency)
                        time.sleep(0.8)  # the tone ends, silence separates the next onset
                finally:
                    program.stop()
        finally:
            recorder.stop()
        self.results["alarm"] = {
            "sound_server": os.environ.get("NAKSURI_SOUND", "pulseaudio"),
            "first_samples_ms": firsts,
            "first_median_ms": median(firsts),
            "first_max_ms": max(firsts),
            "samples_ms": latencies,
            "median_ms": median(latencies),
            "max_ms": max(latencies),
            "first": f"the first alarm of {fresh_programs} fresh programs",
            "later": f"{later} alarms after the first in one program",
        }

    # 3c. Playing a 1 GiB sound file must not cost memory in proportion to it.
    def large_file(self):
        huge = os.path.join(self.work, "huge.wav")
        write_huge_silence(huge)
        program = self.start_naksuri(tick_log=self.tick_log_path("large"))
        try:
            # A small sound first loads the audio stack, so the growth seen
            # afterwards is what the large file itself costs.
            program.choose_sound(self.tone)
            program.type_time(0, 1)
            time.sleep(3)
            after_small = rss_mib(program.pid)
            opened = time.monotonic()
            program.choose_sound(huge)
            open_s = time.monotonic() - opened
            after_open = rss_mib(program.pid)
            program.type_time(0, 1)
            time.sleep(3)
            playing_early = rss_mib(program.pid)
            time.sleep(7)
            playing_late = rss_mib(program.pid)
            if not program.alive():
                raise RuntimeError("naksuri ended playing the large file")
        finally:
            program.stop()
            os.unlink(huge)
        self.results["large_file"] = {
            "file_mib": 1024,
            "choose_and_open_s": open_s,
            "rss_after_small_mib": after_small,
            "rss_after_open_mib": after_open,
            "rss_playing_2s_mib": playing_early,
            "rss_playing_9s_mib": playing_late,
            "growth_mib": max(after_open, playing_early, playing_late) - after_small,
        }


# ---------------------------------------------------------------- report


def verdict(ok):
    return "ok" if ok else "MISSED"


def report(results):
    rows = []

    def row(name, value, target=None, measured=None):
        """A figure; with a key of TARGETS and the measured value, also its limit
        and verdict. A figure compared with the bare window passes "<= bare"
        as target and the comparison's outcome as measured."""
        if target is None:
            rows.append((name, value, "", ""))
        elif target in TARGETS:
            limit, text = TARGETS[target]
            rows.append((name, value, text, verdict(measured <= limit)))
        else:
            rows.append((name, value, target, verdict(measured)))

    errors = results.get("errors", {})

    def failed_row(phase, name, target=None):
        """The row of a phase that failed, with the reason, after whatever it
        measured before it failed: a failed phase never just drops out."""
        if phase in errors:
            rows.append((name, f"FAILED: {errors[phase]}", TARGETS[target][1] if target else "", "FAILED"))

    if "ticks" in results:
        t = results["ticks"]
        label = f"{t['countdown_s']} s countdown, median of {len(t['runs'])}"
        row(f"tick max |error| ({label})", f"{t['max_abs_error_ms']:.2f} ms (worst {t['worst_abs_error_ms']:.2f})",
            "tick_max_abs_error_ms", t["worst_abs_error_ms"])
        row("tick p99 jitter", f"{t['p99_jitter_ms']:.2f} ms")
        row("expiry error", f"{t['expiry_error_ms']:.2f} ms", "expiry_error_ms", abs(t["expiry_error_ms"]))
        # Drift is only meaningful over the whole hour of a --long run.
        if t["countdown_s"] >= 3599:
            row("drift (last 10 vs first 10 ticks)", f"{t['drift_ms']:.2f} ms", "long_drift_ms", abs(t["drift_ms"]))
        else:
            row("drift (last 10 vs first 10 ticks)", f"{t['drift_ms']:.2f} ms")
    failed_row("ticks", "tick accuracy, memory after countdown with sound", "tick_max_abs_error_ms")
    if "startup" in results:
        s = results["startup"]
        row("start-up to painted window", f"{s['naksuri_ms']:.1f} ms vs bare {s['bare_ms']:.1f} ms")
        row(f"start-up ratio (median of {len(s['round_ratios'])} interleaved runs)",
            f"{s['ratio']:.2f}x (runs p10-p90 {s['round_ratio_p10']:.2f}-{s['round_ratio_p90']:.2f})",
            "startup_ratio", s["ratio"])
    failed_row("startup", "start-up ratio", "startup_ratio")
    if "memory_idle" in results:
        m = results["memory_idle"]
        row("RSS after 5 s idle", f"{m['naksuri_mib']:.1f} MiB, bare {m['bare_mib']:.1f} (+{m['over_bare_mib']:.1f})",
            "rss_over_bare_mib", m["over_bare_mib"])
    failed_row("memory", "RSS after 5 s idle", "rss_over_bare_mib")
    if "memory_after_countdown" in results:
        m = results["memory_after_countdown"]
        after_dialog = m["naksuri_after_file_dialog_mib"] - m["bare_mib"]
        row("RSS after file dialog (sound chosen)",
            f"{m['naksuri_after_file_dialog_mib']:.1f} MiB (+{after_dialog:.1f})",
            "rss_over_bare_mib", after_dialog)
        private_over = m["naksuri_private_after_file_dialog_mib"] - m["bare_private_mib"]
        row("private (dirty) memory after file dialog",
            f"{m['naksuri_private_after_file_dialog_mib']:.1f} MiB, bare {m['bare_private_mib']:.1f} "
            f"(+{private_over:.1f})")
        row("RSS after countdown with sound",
            f"{m['naksuri_mib']:.1f} MiB, bare {m['bare_mib']:.1f} (+{m['over_bare_mib']:.1f})",
            "rss_over_bare_mib", m["over_bare_mib"])
    if "large_file" in results:
        m = results["large_file"]
        row("RSS growth, 1 GiB sound file", f"{m['growth_mib']:.2f} MiB", "large_file_rss_growth_mib",
            m["growth_mib"])
    failed_row("large", "RSS growth, 1 GiB sound file", "large_file_rss_growth_mib")
    if "idle" in results:
        i = results["idle"]
        for state in ("stopped", "stopped_unfocused", "running"):
            n, b = i[f"naksuri_{state}"], i[f"bare_{state}"]
            label = state.replace("_", ", ")
            if state.startswith("stopped"):
                row(f"{label}: CPU per minute", f"{n['cpu_s_per_min']:.4f} s (bare {b['cpu_s_per_min']:.4f})",
                    "stopped_cpu_s_per_min", n["cpu_s_per_min"])
            else:
                row(f"{label}: CPU per 30 s", f"{n['cpu_s_per_30s']:.4f} s (bare {b['cpu_s_per_30s']:.4f})",
                    "<= bare", n["cpu_s_per_30s"] <= b["cpu_s_per_30s"])
            row(f"{label}: wake-ups/s, main thread",
                f"{n['main_wakeups_per_s']:.2f} (bare {b['main_wakeups_per_s']:.2f})",
                "<= bare", n["main_wakeups_per_s"] <= b["main_wakeups_per_s"] + 0.1)
            row(f"{label}: wake-ups/s, all threads",
                f"{n['wakeups_per_s']:.2f} (bare {b['wakeups_per_s']:.2f})")
        steady = i["bare_steady_caret_running"]
        row("running: bare with a steady caret (toolkit floor)",
            f"{steady['main_wakeups_per_s']:.2f} wake-ups/s main, {steady['cpu_s_per_30s']:.4f} s CPU/30 s")
    failed_row("idle", "idle CPU and wake-ups, stopped and running", "stopped_cpu_s_per_min")
    if "alarm" in results:
        a = results["alarm"]
        server = a.get("sound_server", "pulseaudio")
        row(f"first alarm latency ({server})",
            f"{a['first_median_ms']:.1f} ms median, max {a['first_max_ms']:.1f}",
            "first_alarm_latency_ms", a["first_median_ms"])
        row(f"later alarm latency ({server})", f"{a['median_ms']:.1f} ms median, max {a['max_ms']:.1f}",
            "alarm_latency_ms", a["median_ms"])
    failed_row("alarm", "alarm latency (after warm-up)", "alarm_latency_ms")

    widths = [max(len(r[i]) for r in rows + [("figure", "measured", "target", "")]) for i in range(4)]
    lines = []
    for r in [("figure", "measured", "target", "")] + rows:
        lines.append("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(r)).rstrip())
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--quick", action="store_true", help="10 s idle windows, fewer runs")
    parser.add_argument("--long", action="store_true", help="one 59:59 countdown (an hour)")
    parser.add_argument("--only", default="", help="comma-separated phases: " +
                        "startup,memory,idle,ticks,alarm,large")
    args = parser.parse_args()
    args.mode = "long" if args.long else "quick" if args.quick else "standard"
    phases = {
        "startup": Bench.startup,
        "memory": Bench.memory_idle,
        "idle": Bench.idle_cost,
        "ticks": Bench.ticks,
        "alarm": Bench.alarm_latency,
        "large": Bench.large_file,
    }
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
                phases[name](bench)
            except Exception as error:  # a failed phase still lets the others report
                failed = failed or error
                bench.results.setdefault("errors", {})[name] = str(error)
                log(f"bench: {name} failed: {error}")
            finally:
                Program.stop_all()  # a failed phase leaves nothing behind for the next
            log(f"bench: {name} took {time.monotonic() - began:.0f} s")
    finally:
        Program.stop_all()
        subprocess.run(["rm", "-rf", bench.work], check=False)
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
