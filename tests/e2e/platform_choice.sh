#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Which Qt platform the program asks for, seen where it cannot start (no
# display at all), so the attempts show in its messages: on its own it tries X11
# and then Wayland; a platform the user set in QT_QPA_PLATFORM is the only one
# tried. (Starting on X11 without the variable is checked by the package test.)
#   platform_choice.sh PROGRAM
set -uo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d /tmp/naksuri-platform.XXXXXX)
trap 'rm -rf "$work"' EXIT
ulimit -c 0 # Qt aborts when no platform starts; no core files for that

# QT_QPA_PLATFORM set by the user (- for none) | platforms tried, in order
while IFS='|' read -r chosen want; do
    env=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work")
    [[ $chosen == - ]] || env+=(QT_QPA_PLATFORM="$chosen")
    # The shell that reports Qt's abort ("Aborted") is silenced, not the program.
    status=$( (timeout 20 "${env[@]}" "$program" >"$work/out" 2>&1); echo $?) 2>/dev/null
    ((status != 0 && status != 124)) || fail "[$chosen] started without any display (status $status)"
    # Qt names each platform plugin it could not start, in the order tried.
    tried=$(grep -o 'platform plugin "[a-z]*"' "$work/out" | cut -d'"' -f2 | xargs)
    [[ $tried == "$want" ]] || { cat "$work/out" >&2; fail "[$chosen] tried '$tried', expected '$want'"; }
done <<'TABLE'
-|xcb wayland
xcb|xcb
wayland|wayland
TABLE
echo "platform choice: all checks passed"
