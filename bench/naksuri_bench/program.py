# SPDX-License-Identifier: MIT
"""The programs measured: Naksuri or the bare window started, driven through
xdotool as a user would, and always ended by PID; and the tick log Naksuri
writes when built with the bench hook."""
import os
import subprocess
import time

from .common import wait_until, xdotool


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
