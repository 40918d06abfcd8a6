#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The program as a screen reader sees it, over AT-SPI.

Starts the built program with Qt's accessibility bridge on, reads its accessible
tree from outside, and checks that every control has a name (its hint) and a
role, and that a user who cannot see the screen can open the help window and
the about window through the controls' accessible actions alone.

Run on a desktop with a session D-Bus (scripts/with-desktop). pyatspi is a
Debian package, so this runs with the system's own Python.
    accessibility.py PROGRAM
"""

import os
import signal
import subprocess
import sys
import time

PUSH_BUTTON = "push button"
TEXT = "text"
IMAGE = "image"

# Controls that the main window shows at start: name (= hint), role.
WINDOW_TITLES = {"main window": "Naksuri", "help window": "Naksurin ohje",
                 "about window": "Tietoja"}

MAIN_WINDOW = [
    ("Anna minuutit", TEXT),
    ("Anna sekunnit", TEXT),
    ("K\u00e4ynnist\u00e4", PUSH_BUTTON),
    ("Valitse \u00e4\u00e4nitiedosto", PUSH_BUTTON),
    ("Ohje", PUSH_BUTTON),
]
# The stop button exists from the start but shows only while counting down.
MAIN_WINDOW_HIDDEN = [("Pys\u00e4ytt\u00e4\u00e4", PUSH_BUTTON)]

HELP_WINDOW = [
    ("Anna minuutit", TEXT),
    ("Anna sekunnit", TEXT),
    ("OK", PUSH_BUTTON),
    ("Tietoja", PUSH_BUTTON),
    ("Voit k\u00e4ynnist\u00e4\u00e4 kellon t\u00e4st\u00e4. Muista ett\u00e4 numerot eiv\u00e4t "
     "saa olla nollia. Eik\u00e4 suurempia kuin 59.", IMAGE),
    ("Voit pys\u00e4ytt\u00e4\u00e4 kellon ja nollata sen.", IMAGE),
    ("Voit valita \u00e4\u00e4nitiedoston(Wav) joka soi kun kello on nolla.", IMAGE),
]
ABOUT_WINDOW = [("OK", PUSH_BUTTON)]

# Roles a user operates; each of them must have a name to be announced by.
CONTROL_ROLES = {PUSH_BUTTON, TEXT, "toggle button", "check box", "combo box", "spin button"}


class Failure(Exception):
    pass


def wait_for(what, probe, seconds=10.0):
    deadline = time.monotonic() + seconds
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.1)


def a11y_bus_running():
    reply = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
        capture_output=True, text=True, check=False)
    return reply.returncode == 0 and reply.stdout.split()[-1] == "true"


def start_a11y_bus():
    """Starts the accessibility bus unless the session already has one (a desktop
    session usually does, and D-Bus may have activated it for an earlier program).
    Returns the launcher this script started, or None."""
    if a11y_bus_running():
        return None
    launcher = subprocess.Popen(
        ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    wait_for("the accessibility bus", a11y_bus_running)
    return launcher


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def showing(node, pyatspi):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def controls(window):
    """(name, role) -> node, for every node below a top-level window."""
    return {(node.name, node.getRoleName()): node for node in walk(window) if node is not window}


def top_level_with(app, wanted, pyatspi):
    """The showing top-level window that holds a showing control (name, role)."""
    for window in app:
        if window is None or not showing(window, pyatspi):
            continue
        node = controls(window).get(wanted)
        if node is not None and showing(node, pyatspi):
            return window
    return None


def check_window(label, window, expected, pyatspi, hidden=(), described=False):
    found = controls(window)
    errors = []
    # A window is met as a frame named by its title, not as an anonymous filler.
    if (window.getRoleName(), window.name) != ("frame", WINDOW_TITLES[label]):
        errors.append(f"{label}: announced as {window.getRoleName()} {window.name!r}")
    for name, role in expected:
        node = found.get((name, role))
        if node is None:
            errors.append(f"{label}: no {role} named {name!r}")
        elif not showing(node, pyatspi):
            errors.append(f"{label}: {role} {name!r} is not showing")
        elif described and node.description != name:
            errors.append(f"{label}: {role} {name!r} is described as {node.description!r}")
    for name, role in hidden:
        if (name, role) not in found:
            errors.append(f"{label}: no {role} named {name!r} (hidden)")
    for node in walk(window):
        if node.getRoleName() in CONTROL_ROLES and showing(node, pyatspi) and not node.name:
            errors.append(f"{label}: a {node.getRoleName()} without a name")
    return errors


def press(window, name, pyatspi):
    node = controls(window)[(name, PUSH_BUTTON)]
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        raise Failure(f"button {name!r} offers no Press action, only {names}")
    action.doAction(names.index("Press"))


def run(program):
    launcher = start_a11y_bus()
    app_process = None
    try:
        import pyatspi  # connects to the accessibility bus, so only once it runs

        env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        app_process = subprocess.Popen([program], env=env)

        def find_app():
            # With Qt's GTK platform theme, GTK's accessibility bridge registers
            # a second application for the process, without windows: the
            # program's own is the one with windows.
            for app in pyatspi.Registry.getDesktop(0):
                if (app is not None and app.get_process_id() == app_process.pid
                        and app.childCount > 0):
                    return app
            return None

        app = wait_for("the program in the accessible tree", find_app)
        if app.name != "Naksuri":
            raise Failure(f"the application is announced as {app.name!r}")

        main = wait_for("the main window's controls",
                        lambda: top_level_with(app, ("Ohje", PUSH_BUTTON), pyatspi))
        errors = check_window("main window", main, MAIN_WINDOW, pyatspi,
                              hidden=MAIN_WINDOW_HIDDEN, described=True)

        # Everything a sighted user reaches by clicking, reached by actions.
        press(main, "Ohje", pyatspi)
        help_window = wait_for("the help window",
                               lambda: top_level_with(app, ("Tietoja", PUSH_BUTTON), pyatspi))
        errors += check_window("help window", help_window, HELP_WINDOW, pyatspi)

        before = {window.name for window in app if window is not None and showing(window, pyatspi)}
        press(help_window, "Tietoja", pyatspi)

        def about():
            for window in app:
                if (window is not None and window not in (main, help_window)
                        and showing(window, pyatspi)):
                    return window
            return None

        about_window = wait_for(f"the about window (showing before: {sorted(before)})", about)
        errors += check_window("about window", about_window, ABOUT_WINDOW, pyatspi)

        if errors:
            raise Failure("\n".join(errors))
    finally:
        if app_process is not None:
            app_process.terminate()
            app_process.wait(timeout=10)
        if launcher is not None:
            # The launcher leads its own process group: its bus and registry go with it.
            os.killpg(launcher.pid, signal.SIGTERM)
            launcher.wait(timeout=10)


def main():
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} PROGRAM", file=sys.stderr)
        return 2
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS") or not os.environ.get("DISPLAY"):
        print("FAIL: needs a desktop with a session bus (run under scripts/with-desktop)",
              file=sys.stderr)
        return 1
    try:
        run(sys.argv[1])
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    print("accessibility: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
