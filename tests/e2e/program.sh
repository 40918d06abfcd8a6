#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the program on the current X display and checks it from outside, the
# way the window manager and the user see it: title, size, centring,
# stay-on-top, keys typed with xdotool, and that closing it ends the program.
set -euo pipefail
program=$1
source "$(dirname "$0")/common.sh"

"$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --limit 1 --pid "$pid" --name '^Naksuri$' 2>/dev/null | head -n1) && [[ -n $window ]] && break
    sleep 0.1
done
[[ -n $window ]] || fail "no window titled Naksuri appeared"

title=$(xprop -id "$window" _NET_WM_NAME | sed 's/.*= "\(.*\)"/\1/')
[[ $title == Naksuri ]] || fail "title is '$title'"

# The outer frame (client area plus the window manager's extents) is centred on
# the screen once the window manager has framed the window.
read -r sw sh < <(xdpyinfo | awk '/dimensions:/ {split($2, a, "x"); print a[1], a[2]}')
centred=
for _ in $(seq 50); do
    eval "$(xwininfo -id "$window" | awk -F: '
        /Absolute upper-left X/ {print "x=" $2+0}
        /Absolute upper-left Y/ {print "y=" $2+0}
        /^ *Width/ {print "w=" $2+0}
        /^ *Height/ {print "h=" $2+0}')"
    read -r fl fr ft fb < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    if [[ $fl =~ ^[0-9]+$ ]]; then
        outer_w=$((w + fl + fr)); outer_h=$((h + ft + fb))
        want_x=$(((sw - outer_w) / 2)); want_y=$(((sh - outer_h) / 2))
        ((x - fl == want_x && y - ft == want_y)) && { centred=1; break; }
    fi
    sleep 0.1
done
((w == 113 && h == 20)) || fail "client area is ${w}x${h}, not 113x20"
[[ -n $centred ]] || fail "outer frame at $((x - fl)),$((y - ft)), expected centred at $want_x,$want_y"

xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "not stay-on-top"

# Type a countdown as a user would and let it expire; the program must live on.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool type --delay 50 "00"
xdotool key Return
xdotool type --delay 50 "02"
xdotool key Return
sleep 3
kill -0 "$pid" 2>/dev/null || fail "program ended during a countdown"

# A refused character opens the error box, a transient window titled Naksuri.
xdotool type "x"
box=
for _ in $(seq 50); do
    box=$(xdotool search --onlyvisible --pid "$pid" --name '^Naksuri$' 2>/dev/null | grep -v "^$window\$" | head -n1) && [[ -n $box ]] && break
    sleep 0.1
done
[[ -n $box ]] || fail "no error box after a refused character"
xdotool key Return
for _ in $(seq 50); do
    xdotool search --onlyvisible --pid "$pid" --name "^Naksuri$" 2>/dev/null | grep -qv "^$window\$" || break
    sleep 0.1
done

# Closing the main window ends the program at once.
close_and_expect_end "$pid" "$window"
echo "1 passed, 0 failed"
