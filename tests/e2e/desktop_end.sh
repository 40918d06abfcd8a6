#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What scripts/with-desktop ends when its command is done: everything its
# desktop started, also what the command left running, and nothing else, even
# when a PID it knew of (the sound server's, from its pid file) has meanwhile
# gone to another program, as after a test killed the server.
#   desktop_end.sh WITH-DESKTOP
set -euo pipefail
with_desktop=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d /tmp/naksuri-end.XXXXXX)
stranger=
cleanup() {
    [[ -z $stranger ]] || kill "$stranger" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Another program's process, not started on the desktop.
sleep 600 &
stranger=$!

# On the desktop: the sound server is killed and its PID stands for the
# stranger in the pid file; a process is left running.
# shellcheck disable=SC2016 # expanded on the desktop
"$with_desktop" --sound pulseaudio bash -c '
    pidfile=$XDG_RUNTIME_DIR/pulse/pid
    server=$(cat "$pidfile")
    kill "$server"
    while kill -0 "$server" 2>/dev/null; do sleep 0.02; done
    echo "$1" >"$pidfile"
    sleep 600 &
    echo $! >"$2/left"
' desktop "$stranger" "$work"

# Ended: gone, or a zombie that only waits for whoever adopted it to reap it.
ended() {
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
    [[ -z $state || $state == Z ]]
}
left=$(cat "$work/left")
! ended "$stranger" || fail "the desktop's end killed a process that was not its own"
ended "$left" || fail "a process the command left on the desktop was not ended"
echo "desktop end: all checks passed"
