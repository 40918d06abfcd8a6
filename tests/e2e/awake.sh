#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Keeping the machine from suspending on its own while a countdown runs,
# checked from outside with the built program, the real desktop portal
# (xdg-desktop-portal with its GTK backend, started by the bus as on a
# desktop) and recording stand-ins for the session services
# (session_services.py). Each part runs on a session bus of its own, so the
# stand-ins' names and the portal it starts meet nothing else:
#   session manager  GNOME's session manager present: a countdown takes one
#              suspend-only hold there, for the program's desktop file id and
#              its main window, released at Esc, at the stop button, at
#              expiry, when the main window is closed and when the program is
#              killed; quick starts and stops never leave two. Neither the
#              portal nor the power manager is asked.
#   refused    no GNOME session manager, so the portal's GTK backend refuses
#              anything but idle (as on Xfce): nothing is held, and the power
#              manager, which would also stop the screen locking, is not asked.
#   no portal  a bus that offers no portal: nothing is held either.
# awake_desktop.sh checks the same against each desktop's real services.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

work=$(mktemp -d /tmp/naksuri-awake.XXXXXX)
mkdir "$work/home"
pid=
bus_pid=
helpers=()
cleanup() {
    [[ -z $pid ]] || kill -9 "$pid" 2>/dev/null || true
    stop_bus
    rm -rf "$work"
}
trap cleanup EXIT

# A private session bus in $work/$1. With a second argument "noportal" it
# starts nothing on demand, so no portal answers there.
start_bus() {
    local dir=$work/$1 config=()
    mkdir -m 700 "$dir" "$dir/runtime"
    if [[ ${2:-} == noportal ]]; then
        cat >"$dir/bus.conf" <<EOF
<busconfig>
  <type>session</type>
  <listen>unix:path=$dir/bus</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
        config=(--config-file="$dir/bus.conf")
    else
        config=(--session --address="unix:path=$dir/bus")
    fi
    # What the bus starts (the portal and its backend, a GTK program) gets this
    # environment: the desktop's display, and a runtime folder of this part's.
    HOME=$work/home XDG_RUNTIME_DIR=$dir/runtime dbus-daemon "${config[@]}" --fork \
        --print-pid=3 3>"$dir/bus.pid" >/dev/null
    wait_until 50 test -s "$dir/bus.pid" || fail "dbus-daemon did not start"
    bus_pid=$(cat "$dir/bus.pid")
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
    log=$dir/services.log
    monitor=$dir/monitor.log
    # The calls the portal gets, to see the window and the flags it is given.
    dbus-monitor "type='method_call',interface='org.freedesktop.portal.Inhibit'" \
        "type='signal',interface='org.freedesktop.portal.Request',member='Response'" >"$monitor" 2>&1 &
    helpers+=($!)
    wait_until 50 test -s "$monitor" || fail "dbus-monitor did not start"
}

# Ends the bus and everything on it: the portal processes go with it; their
# runtime folder (the document portal mounts one there) is left once they
# have gone.
stop_bus() {
    local helper
    for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null || true; done
    for helper in "${helpers[@]}"; do wait "$helper" 2>/dev/null || true; done
    helpers=()
    [[ -z $bus_pid ]] || kill "$bus_pid" 2>/dev/null || true
    bus_pid=
    local mount
    for mount in "$work"/*/runtime/doc; do
        [[ -e $mount ]] || continue
        wait_until 50 not_mounted "$mount" || fusermount3 -u "$mount" 2>/dev/null || true
    done
}
not_mounted() { ! mountpoint -q "$1"; }

start_services() {
    /usr/bin/python3 "$here/session_services.py" "$log" "$@" 2>>"$log.err" &
    helpers+=($!)
    wait_until 100 grep -q '^ready$' "$log" || fail "the session service stand-ins did not start: $(cat "$log.err")"
}

start_program() {
    HOME=$work/home XDG_CONFIG_HOME=$work/home/config "$program" &
    pid=$!
    window=$(wait_window "$pid" Naksuri) || fail "no window titled Naksuri appeared"
    xdotool windowactivate --sync "$window" 2>/dev/null || true
}

# Types a countdown of 0:$1 as a user would, from the first showing's focus.
start_countdown() {
    xdotool type --delay 50 "00"
    xdotool key Return
    xdotool type --delay 50 "$1"
    xdotool key Return
}

# Lines in the log of kind $1 (gnome-inhibit, pm-uninhibit, ...).
count() { grep -c "^$1 " "$log" || true; }
# The log has at least $2 lines of kind $1 and its last line leaves $3 held.
settled() { (($(count "$1") >= $2)) && [[ $(tail -n1 "$log") == *" held=$3" ]]; }
# Waits up to 10 s until an action's outcome, $1 to $3 as for settled, shows.
await() {
    wait_until 100 settled "$@" ||
        fail "expected $2 '$1' with $3 held; the stand-ins saw: $(cat "$log")"
}

all_released() { (($(count gnome-inhibit) == $(count gnome-uninhibit) + $(count gnome-gone))) && released; }
# The portal has answered $1 times.
answered() { (($(grep -c 'member=Response' "$monitor") >= $1)); }
released() { [[ $(tail -n1 "$log") == *" held=0" ]]; }
kill_program() {
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

# --- session manager ------------------------------------------------------------
start_bus gnome
start_services --gnome --power-manager
start_program
start_countdown 30
await gnome-inhibit 1 1
grep -q "^gnome-inhibit cookie=[0-9]* flags=4 xid=$window app=io.github.naksuri.Naksuri reason=Ajastin käy held=1$" "$log" ||
    fail "not asked for suspend, for the main window $window, by the desktop file id: $(cat "$log")"
# Esc in the seconds field stops the countdown; Enter in the minutes field,
# where the focus is left at both, moves on to the seconds field, whose Enter
# starts it again.
xdotool key Tab Escape
await gnome-uninhibit 1 0
xdotool key Return Return
await gnome-inhibit 2 1
# The stop button (client 53,0 19x19).
xdotool mousemove --window "$window" 62 9 click 1
await gnome-uninhibit 2 0
# Starts and stops faster than the session manager answers, ending stopped:
# whatever was taken meanwhile is let go again.
xdotool mousemove --window "$window" 38 10 click 1
xdotool key --delay 0 Return Tab Escape Return Return Tab Escape Return Return Tab Escape
wait_until 100 all_released || fail "quick starts and stops left a hold: $(cat "$log")"
inhibits=$(($(count gnome-inhibit) + 1))
xdotool key Return Return
await gnome-inhibit "$inhibits" 1
close_and_expect_end "$pid" "$window"
pid=
await gnome-uninhibit "$(count gnome-inhibit)" 0

# A countdown that expires lets go while the program runs on.
start_program
inhibits=$(($(count gnome-inhibit) + 1))
start_countdown 02
await gnome-inhibit "$inhibits" 1
await gnome-uninhibit "$inhibits" 0
kill -0 "$pid" 2>/dev/null || fail "the program ended at the countdown's end"
close_and_expect_end "$pid" "$window"
pid=

# Killed while counting: the session manager lets go when its connection closes.
start_program
inhibits=$(($(count gnome-inhibit) + 1))
start_countdown 30
await gnome-inhibit "$inhibits" 1
kill_program
await gnome-gone 1 0

! grep -q ' held=2' "$log" || fail "two holds at once: $(cat "$log")"
! grep -q '^gnome-refused ' "$log" || fail "the session manager was asked without an application id: $(cat "$log")"
! grep -q 'member=Inhibit' "$monitor" || fail "the portal was asked beside the session manager: $(cat "$monitor")"
(($(count pm-inhibit) == 0)) || fail "the power manager was asked: $(cat "$log")"
stop_bus

# --- refused: the portal's backend holds idle only --------------------------------
start_bus refused
start_services --power-manager
start_program
start_countdown 30
wait_until 100 answered 1 || fail "the portal did not answer: $(cat "$monitor")"
grep -A1 member=Response "$monitor" | grep -q 'uint32 2' || fail "the portal did not refuse: $(cat "$monitor")"
xdotool key Tab Escape Return Return
wait_until 100 answered 2 || fail "the portal did not answer the second start: $(cat "$monitor")"
kill_program
(($(count pm-inhibit) == 0)) || fail "the power manager was asked: $(cat "$log")"
stop_bus

# --- no portal ------------------------------------------------------------------
start_bus noportal noportal
start_services --power-manager
start_program
start_countdown 02
close_and_expect_end "$pid" "$window"
pid=
(($(count pm-inhibit) == 0)) || fail "the power manager was asked: $(cat "$log")"
echo "awake: all checks passed"
