#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""scripts/check-includes on a small tree of its own: each include below is
refused, or let through, with the file and line that hold it."""
import os
import shutil
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check-includes")

HEADERS = ["components/ErrorBox.h", "desktop/StayOnTop.h", "desktop/x11/X11Window.h",
           "sound/SoundError.h", "sound/SoundPlayer.h", "windows/NaksuriProgram.h",
           "windows/TPaaLomake.h"]

# file, include, what the check says (None: let through)
CASES = [
    ("components/A.cpp", '"../desktop/x11/X11Window.h"', "is relative"),
    ("components/A.cpp", '"./ErrorBox.h"', "is relative"),
    ("components/A.cpp", '"desktop/x11/X11Window.h"', "components/ may not include"),
    ("components/A.cpp", '"sound/SoundPlayer.h"', "components/ may not include"),
    ("components/A.cpp", '"windows/TPaaLomake.h"', "components/ may not include"),
    ("components/A.cpp", '"StayOnTop.h"', "is not in components/"),
    ("components/A.cpp", '<desktop/StayOnTop.h>', "include it in quotes"),
    ("components/A.cpp", '"sound/SoundError.h"', None),
    ("components/A.cpp", '"desktop/StayOnTop.h"', None),
    ("components/A.cpp", '"ErrorBox.h"', None),
    ("components/A.cpp", '"A.moc"', None),
    ("components/A.cpp", '<QWidget>', None),
    ("desktop/B.cpp", '"x11/X11Window.h"', "is not a path from the source root"),
    ("desktop/B.cpp", '"desktop/x11/X11Window.h"', None),
    ("app/main.cpp", '"windows/TPaaLomake.h"', "app/ may not include"),
    ("app/main.cpp", '"windows/NaksuriProgram.h"', None),
    ("core/C.cpp", '"components/ErrorBox.h"', "core/ may not include"),
]


def run(root):
    done = subprocess.run([sys.executable, os.path.join(root, "scripts", "check-includes")],
                          capture_output=True, text=True, check=False)
    return done.returncode, done.stderr.splitlines()


def main():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "scripts"))
        shutil.copy(SCRIPT, os.path.join(root, "scripts", "check-includes"))
        for header in HEADERS:
            os.makedirs(os.path.join(root, os.path.dirname(header)), exist_ok=True)
            open(os.path.join(root, header), "w").close()

        code, said = run(root)
        if code != 0 or said:
            failures.append(f"a tree without includes: exit {code}, {said}")

        lines = {}
        expected = []
        for path, include, why in CASES:
            lines.setdefault(path, []).append(f"#include {include}")
            if why:
                expected.append((f"{path}:{len(lines[path])}: ", why))
        for path, text in lines.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as source:
                source.write("\n".join(text) + "\n")
        os.makedirs(os.path.join(root, "newfolder"))
        open(os.path.join(root, "newfolder", "D.cpp"), "w").close()
        expected.append(("newfolder/D.cpp: ", "in no folder of the table"))

        code, said = run(root)
        if code != 1:
            failures.append(f"exit {code} with refused includes")
        for where, why in expected:
            if not any(line.startswith(where) and why in line for line in said):
                failures.append(f"not said: {where}{why}")
        for line in said:
            if not any(line.startswith(where) and why in line for where, why in expected):
                failures.append(f"said of an include it should let through: {line}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
