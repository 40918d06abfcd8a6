#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the program on the current X display and checks it from outside, the
# way the window manager, a screen reader and the user see it: title, size,
# centring, stay-on-top, a sound chosen in the file dialog, a countdown typed
# with xdotool that runs and expires (its fields read over AT-SPI), the error
# box, that closing it ends the program, and that the run saved nothing.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
probe=("/usr/bin/python3" "$here/atspi_probe.py")

# A home of its own, empty: the program keeps nothing between runs, so it must
# still be empty when the program has ended.
home=$(mktemp -d /tmp/naksuri-home.XXXXXX)
sounds=$(mktemp -d /tmp/naksuri-sounds.XXXXXX)
pid=
watcher=
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    [[ -n $watcher ]] && kill "$watcher" 2>/dev/null || true
    # The accessibility bus launcher leads its own process group.
    [[ -n $a11y_launcher ]] && kill -- "-$a11y_launcher" 2>/dev/null || true
    rm -rf "$home" "$sounds"
}
trap cleanup EXIT

# A quarter second of a 440 Hz tone, 16-bit mono at 16 kHz.
/usr/bin/python3 - "$sounds/tone.wav" <<'PY'
import math, struct, sys
rate, frames = 16000, 4000
data = b"".join(struct.pack("<h", int(16383 * math.sin(2 * math.pi * 440 * f / rate)))
                for f in range(frames))
fmt = struct.pack("<HHIIHH", 1, 1, rate, 2 * rate, 2, 16)
with open(sys.argv[1], "wb") as out:
    out.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<I", 16)
              + fmt + b"data" + struct.pack("<I", len(data)) + data)
PY

# The fields are read as a screen reader reads them, over the accessibility bus.
start_a11y_bus

# The sound system's client key is the session's, as on a desktop where the
# sound server runs: without one, the PulseAudio client library would create
# it in the empty home the first time the alarm plays.
head -c 256 /dev/urandom >"$sounds/pulse-cookie"
HOME=$home XDG_CONFIG_HOME=$home/config PULSE_COOKIE=$sounds/pulse-cookie \
    QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" &
pid=$!

window=
for _ in $(seq 100); do
    window=$(xdotool search --all --onlyvisible --limit 1 --pid "$pid" --name '^Naksuri$' 2>/dev/null | head -n1) && [[ -n $window ]] && break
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

# The sound button (20x20 at 72,0 of the client area) opens Qt's file dialog,
# titled "Open". Prints the dialog's window once it is shown.
open_sound_dialog() {
    local dialog
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    # Then away again, so that no hint window comes up over the button.
    xdotool mousemove --window "$window" 82 10 click 1 mousemove 0 0
    for _ in $(seq 100); do
        dialog=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Open$' 2>/dev/null | head -n1)
        [[ -n $dialog ]] && { echo "$dialog"; return 0; }
        sleep 0.1
    done
    return 1
}
wait_dialog_closed() {
    for _ in $(seq 100); do
        xdotool search --all --onlyvisible --pid "$pid" --name '^Open$' >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# The sound code is linked in (libsndfile, the sound server's client), but a
# run connects to the sound server only once a sound is chosen: its thread
# comes then. Qt Multimedia and Qt Network never come at all.
mapped() { grep -qE "$1" "/proc/$pid/maps"; }
# The sound server's thread is one of its own, named for it; the process (its
# main thread) keeps the program's name, by which ps, pgrep and killall find it.
sound_thread() {
    local task
    for task in /proc/"$pid"/task/*; do
        [[ ${task##*/} != "$pid" ]] && grep -qx naksuri-sound "$task/comm" 2>/dev/null && return 0
    done
    return 1
}
named_naksuri() { [[ $(cat /proc/"$pid"/comm 2>/dev/null) == naksuri ]]; }
ready_stream() { pactl list sink-inputs 2>/dev/null | grep -q 'application.name = "Naksuri"'; }
wait_true() {
    local _
    for _ in $(seq 50); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
never_mapped='/libQt6Multimedia\.so|/libQt6Network\.so'
! mapped "$never_mapped" || fail "Qt Multimedia or Qt Network was loaded at start"
! sound_thread || fail "the sound server was connected to before any sound was chosen"

# Cancelled once, then a sound chosen by typing its name.
dialog=$(open_sound_dialog) || fail "the sound button opened no file dialog"
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool key Escape
wait_dialog_closed || fail "Esc did not cancel the file dialog"
dialog=$(open_sound_dialog) || fail "the sound button opened no file dialog the second time"
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool key ctrl+a
xdotool type --delay 20 "$sounds/tone.wav"
xdotool key Return
wait_dialog_closed || fail "the file dialog did not take $sounds/tone.wav"
wait_true sound_thread || fail "choosing a sound did not connect to the sound server:" \
    "no thread of its own named naksuri-sound"
named_naksuri || fail "the process is named '$(cat /proc/"$pid"/comm)', not naksuri, once a sound was chosen"
# The alarm's stream is made ready at once, listed under the program's name.
wait_true ready_stream || fail "no stream of Naksuri at the sound server after choosing a sound"

# Type a countdown as a user would: it runs, rewriting the seconds, then
# expires with the fields at 00 and 00 and the start button back in place of
# the stop button. The idle window before it looks the same as the expired one
# after it, so one probe watches throughout: it is reading the fields before
# the first key, and has seen them run before it sees them expire. Five
# seconds, so that a probe slowed by a busy machine still sees it run.
watched=$sounds/watched
"${probe[@]}" watch "$pid" start=1,stop=0 \
    'stop=1,start=0,minutes=00,seconds=04|03|02|01' \
    minutes=00,seconds=00,start=1,stop=0 >"$watched" 2>&1 &
watcher=$!
wait_until 600 test -s "$watched" || fail "the fields cannot be read over AT-SPI: $(cat "$watched")"
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool type --delay 50 "00"
xdotool key Return
xdotool type --delay 50 "05"
xdotool key Return
if ! wait "$watcher"; then
    ran=$(grep -c 'stop=1' "$watched" || true)
    if ((ran == 0)); then
        fail "the countdown was never seen running; the fields read:"$'\n'"$(cat "$watched")"
    fi
    fail "the countdown ran but was not seen to expire; the fields read:"$'\n'"$(cat "$watched")"
fi
watcher=
kill -0 "$pid" 2>/dev/null || fail "program ended at the countdown's end"
! mapped "$never_mapped" || fail "Qt Multimedia or Qt Network was loaded by the alarm"

# A refused character opens the error box, a transient window titled Naksuri.
xdotool type "x"
box=
for _ in $(seq 50); do
    box=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Naksuri$' 2>/dev/null | grep -v "^$window\$" | head -n1) && [[ -n $box ]] && break
    sleep 0.1
done
[[ -n $box ]] || fail "no error box after a refused character"
xdotool key Return
for _ in $(seq 50); do
    xdotool search --all --onlyvisible --pid "$pid" --name "^Naksuri$" 2>/dev/null | grep -qv "^$window\$" || break
    sleep 0.1
done

# Closing the main window ends the program at once.
close_and_expect_end "$pid" "$window"
pid=

# Nothing was saved: no dialog history, last folder or view state.
saved=$(find "$home" -type f)
[[ -z $saved ]] || fail "the run left files behind: $saved"
echo "1 passed, 0 failed"
