# SPDX-License-Identifier: MIT
"""A sound server of the bench's own, in a private folder, with a null sink as
its default: a phase kills, restarts, holds and resumes it without touching the
desktop's. PulseAudio, or PipeWire (NAKSURI_SOUND=pipewire), where the server
clients talk to is PipeWire's PulseAudio server: that is what kill() and hold()
stop and start() starts again, while PipeWire itself and WirePlumber run on."""
import os
import signal
import subprocess

from .common import wait_until
from .program import end_process


class SoundServer:
    def __init__(self, folder, kind):
        self.pipewire = kind == "pipewire"
        self.folder = folder
        self.runtime = os.path.join(folder, "runtime")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        os.makedirs(os.path.join(folder, "home"), mode=0o700, exist_ok=True)
        # PipeWire's PulseAudio server listens where PulseAudio's default would.
        socket = (os.path.join(self.runtime, "pulse", "native") if self.pipewire
                  else os.path.join(folder, "native"))
        self.address = "unix:" + socket
        self.server = None
        self.parts = []  # PipeWire and WirePlumber, once started

    def _spawn(self, args, log):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("PULSE_", "PIPEWIRE_")) and k not in ("XDG_RUNTIME_DIR", "HOME")}
        env["XDG_RUNTIME_DIR"] = self.runtime
        env["HOME"] = os.path.join(self.folder, "home")
        if not self.pipewire:
            # Off the session bus: there it would compete with the desktop's
            # server for its name. (WirePlumber needs the bus.)
            env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.folder, "no-bus")
        with open(os.path.join(self.folder, log), "ab") as out:
            return subprocess.Popen(args, env=env, stdout=out, stderr=subprocess.STDOUT)

    def pactl(self, *args):
        result = subprocess.run(["pactl", "-s", self.address, *args], capture_output=True,
                                text=True, timeout=15)
        return result.stdout if result.returncode == 0 else None

    def start(self):
        if self.pipewire:
            if not self.parts:
                self.parts.append(self._spawn(["pipewire"], "pipewire.log"))
                if not wait_until(lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0")), 10):
                    raise RuntimeError(f"pipewire did not come up; see {self.folder}")
                self.parts.append(self._spawn(["wireplumber"], "wireplumber.log"))
            self.server = self._spawn(["pipewire-pulse"], "pipewire-pulse.log")
            # Its null sink goes with it: every start makes one and makes it the default.
            up = (wait_until(lambda: self.pactl("info"), 10)
                  and self.pactl("load-module", "module-null-sink", "sink_name=null") is not None
                  and wait_until(lambda: "\tnull\t" in (self.pactl("list", "short", "sinks") or ""), 10)
                  and wait_until(lambda: self.pactl("set-default-sink", "null") is not None
                                 and self.pactl("get-default-sink") == "null\n", 10))
        else:
            self.server = self._spawn(
                ["pulseaudio", "--daemonize=no", "--system=false", "--exit-idle-time=-1",
                 "--disallow-exit=yes", "--use-pid-file=no", "-n",
                 "--load=module-null-sink sink_name=null",
                 "--load=module-native-protocol-unix socket=" + self.address[len("unix:"):],
                 "--log-target=stderr"], "pulseaudio.log")
            up = wait_until(lambda: self.server.poll() is not None or self.pactl("info"), 10) \
                and self.server.poll() is None
        if not up:
            raise RuntimeError(f"the sound server did not come up; see {self.folder}")

    def kill(self):
        """Outright, with no goodbye to its clients."""
        self.server.kill()
        self.server.wait(10)

    def hold(self):
        """SIGSTOP: its socket takes connections, but nothing answers until resume()."""
        os.kill(self.server.pid, signal.SIGSTOP)
        os.waitpid(self.server.pid, os.WUNTRACED)

    def resume(self):
        os.kill(self.server.pid, signal.SIGCONT)

    def stop(self):
        if self.server and self.server.poll() is None:
            os.kill(self.server.pid, signal.SIGCONT)
            end_process(self.server)
        for part in reversed(self.parts):
            end_process(part)
