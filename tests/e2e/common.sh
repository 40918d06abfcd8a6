# SPDX-License-Identifier: MIT
# Shared by the end-to-end scripts; sourced, not run.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Closes a window with Alt+F4 through the window manager, as a user would, and
# checks that the program with the given PID ends at once and cleanly.
close_and_expect_end() {
    local pid=$1 window=$2
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key alt+F4
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then fail "program still running after its window was closed"; fi
    wait "$pid" || fail "program exited with status $?"
}
