#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What a screen reader reads of a running program, for the shell end-to-end
scripts: one line of key=value pairs per call.

    atspi_probe.py fields PID   the main window's time fields and buttons:
                                focus=minutes|seconds|other minutes=TEXT
                                seconds=TEXT selected=TEXT start=0|1 stop=0|1
    atspi_probe.py tasks TITLE  how many task-list entries the panel
                                (xfce4-panel or Plasma's) shows with that
                                title: tasks=N
    atspi_probe.py overview TITLE
                                how many window previews GNOME Shell's open
                                overview shows with that title: tasks=N
    atspi_probe.py wait PID KEY=VALUE...
                                reads the fields every 50 ms until they hold
                                every pair given (up to 10 s); KEY=A|B holds
                                for either value. Prints the last reading, and
                                fails with it when they never did. A busy
                                machine can start the probe or walk the tree
                                late, so wait for states that last seconds.
                                On failure it prints every reading it took,
                                with its time.
    atspi_probe.py watch PID STATE...
                                reads the fields every 50 ms and prints each
                                new reading with its time, the first at once
                                (so a caller can start it, wait for that line,
                                and then act); succeeds once the readings have
                                held each STATE in turn, a comma-separated
                                list of KEY=VALUE pairs as for wait. Fails
                                when a state is not seen within 20 s of the
                                one before it.

Field texts are given with blanks as "_". The program must run with Qt's
accessibility bridge on (QT_ACCESSIBILITY=1, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
on a session with an accessibility bus. The first query after the bus has
started can come back empty, so each query is retried for a few seconds.
"""

import sys
import time

import pyatspi

MINUTES = "Anna minuutit"
SECONDS = "Anna sekunnit"
START = "K\u00e4ynnist\u00e4"
STOP = "Pys\u00e4ytt\u00e4\u00e4"


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def app_named(predicate):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and predicate(app):
            return app
    return None


def program_app(pid):
    """The program's own accessible application. Qt's GTK platform theme loads
    GTK, whose accessibility bridge registers a second application for the same
    process, named like it but without a window: the one with windows is Qt's."""
    return app_named(lambda app: app.get_process_id() == pid and app.childCount > 0)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def text_of(node):
    text = node.queryText()
    return text, text.getText(0, -1)


def fields(pid):
    app = program_app(pid)
    if app is None:
        return None
    main = [window for window in app if window is not None and window.name == "Naksuri"]
    if not main:
        return None
    found = {}
    for node in walk(main[0]):
        role = node.getRoleName()
        if role == "text" and node.name in (MINUTES, SECONDS) and showing(node):
            found[node.name] = node
        elif role == "push button" and node.name in (START, STOP):
            found[node.name] = node
    if len(found) < 4:
        return None
    focus, selected = "other", ""
    for label, name in (("minutes", MINUTES), ("seconds", SECONDS)):
        if found[name].getState().contains(pyatspi.STATE_FOCUSED):
            focus = label
            text, whole = text_of(found[name])
            if text.getNSelections() > 0:
                start, end = text.getSelection(0)
                selected = whole[start:end]

    def shown(text):
        return text.replace(" ", "_")

    return (f"focus={focus} minutes={shown(text_of(found[MINUTES])[1])} "
            f"seconds={shown(text_of(found[SECONDS])[1])} selected={shown(selected)} "
            f"start={int(showing(found[START]))} stop={int(showing(found[STOP]))}")


# The desktops' task lists: the application that draws each, and the role of
# its entries in the accessible tree.
TASK_LISTS = {"xfce4-panel": "toggle button", "plasmashell": "push button"}


def tasks(title):
    panel = app_named(lambda app: app.name in TASK_LISTS)
    if panel is None:
        return None
    role = TASK_LISTS[panel.name]
    count = sum(1 for node in walk(panel)
                if node.getRoleName() == role and node.name == title and showing(node))
    return f"tasks={count}"


def overview(title):
    """GNOME Shell has no task list: its overview shows a preview of each window
    the user can switch to (not those marked skip-taskbar), a button captioned
    with the window's title."""
    shell = app_named(lambda app: app.name == "gnome-shell")
    if shell is None:
        return None
    count = sum(1 for node in walk(shell)
                if node.getRoleName() == "push button" and showing(node)
                and any(child is not None and child.getRoleName() == "label" and child.name == title
                        for child in node))
    return f"tasks={count}"


def holds(shown, wanted):
    """key=a|b|c holds when the field shows any of the values."""
    key, _, values = wanted.partition("=")
    return any(f"{key}={value}" in shown for value in values.split("|"))


def read_fields(pid):
    try:
        return fields(pid)
    except Exception:  # a node that went away between two reads
        return None


def wait(pid, wanted):
    started = time.monotonic()
    deadline = started + 10
    now = None
    readings = []
    while True:
        reading = read_fields(pid)
        if reading is not None and reading != now:
            readings.append(f"{time.monotonic() - started:6.2f} s  {reading}")
        now = reading or now
        if now is not None and all(holds(now.split(), pair) for pair in wanted):
            print(now)
            return 0
        if time.monotonic() > deadline:
            print(f"fields read '{now or 'nothing'}', expected {' '.join(wanted)}; readings:")
            print("\n".join(readings) or "none")
            return 1
        time.sleep(0.05)


def watch(pid, states):
    started = time.monotonic()
    wanted = [state.split(",") for state in states]
    deadline = started + 20
    last = None
    while True:
        reading = read_fields(pid)
        if reading is not None and reading != last:
            last = reading
            print(f"{time.monotonic() - started:6.2f} s  {reading}", flush=True)
            if all(holds(reading.split(), pair) for pair in wanted[0]):
                wanted.pop(0)
                if not wanted:
                    return 0
                deadline = time.monotonic() + 20
        if time.monotonic() > deadline:
            print(f"not seen: {' then '.join(','.join(state) for state in wanted)}", flush=True)
            return 1
        time.sleep(0.05)


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "wait":
        return wait(int(sys.argv[2]), sys.argv[3:])
    if len(sys.argv) >= 4 and sys.argv[1] == "watch":
        return watch(int(sys.argv[2]), sys.argv[3:])
    probes = {"fields": lambda: fields(int(sys.argv[2])), "tasks": lambda: tasks(sys.argv[2]),
              "overview": lambda: overview(sys.argv[2])}
    if len(sys.argv) != 3 or sys.argv[1] not in probes:
        print(__doc__, file=sys.stderr)
        return 2
    probe = probes[sys.argv[1]]
    deadline = time.monotonic() + 10
    failure = "nothing found"
    while True:
        try:
            result = probe()
        except Exception as error:  # a node that went away between two reads
            result, failure = None, error
        if result is not None:
            print(result)
            return 0
        if time.monotonic() > deadline:
            print(f"no answer over AT-SPI: {failure}", file=sys.stderr)
            return 1
        time.sleep(0.2)


if __name__ == "__main__":
    sys.exit(main())
