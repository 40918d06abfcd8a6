#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Keeping the machine awake while counting, on a whole desktop with its own
# power management, read back from it as its settings and applets read it
# (power_holds.py): GNOME's session manager beside GNOME Shell, powerdevil in
# Plasma, xfce4-power-manager in the Xfce session. Run on each of them by
# `scripts/test --desktops`.
#   GNOME, Plasma  one hold while counting, naming the program, holding back
#                  suspend only (idle, and with it the screen lock, and the
#                  screen settings stay free; the X screen saver's timeout is
#                  untouched; on GNOME the session still goes idle), let go
#                  at Esc, the stop button, 00:00, closing the window and
#                  kill -9; quick starts and stops leave none.
#                  In a sandbox on Plasma the same through the portal.
#   Xfce           its power manager holds nothing for a countdown: whatever
#                  it holds also keeps the screen from blanking and locking.
#   awake_desktop.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

case ${NAKSURI_WM:-} in
gnome-shell-wayland) desktop=gnome ;;
plasma-x11) desktop=plasma ;;
xfce-session) desktop=xfce ;;
*)
    echo "run by scripts/test --desktops on the whole desktops"
    exit 77
    ;;
esac
if [[ ${NAKSURI_DESKTOP_SCALE:-100%} != 100% ]]; then
    echo "nothing here depends on the scale"
    exit 77
fi

work=$(mktemp -d /tmp/naksuri-awake-desktop.XXXXXX)
pid=
monitor_pid=
idle_delay_set=
cleanup() {
    [[ -z $pid ]] || kill -9 "$pid" 2>/dev/null || true
    [[ -z $idle_delay_set ]] || gsettings reset org.gnome.desktop.session idle-delay || true
    [[ -z $monitor_pid ]] || kill "$monitor_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# What is asked of the portal and of the freedesktop power manager, and the
# portal's answers.
monitor=$work/monitor.log
dbus-monitor "type='method_call',interface='org.freedesktop.portal.Inhibit'" \
    "type='method_call',interface='org.freedesktop.PowerManagement.Inhibit',member='Inhibit'" \
    "type='signal',interface='org.freedesktop.portal.Request',member='Response'" >"$monitor" 2>&1 &
monitor_pid=$!
wait_until 50 test -s "$monitor" || fail "dbus-monitor did not start"
asked() { grep -c "$1" "$monitor" || true; }
answered() { (($(asked member=Response) >= $1)); }

holds() { /usr/bin/python3 "$here/power_holds.py" "$desktop"; }
reports() { [[ $(holds) == "$1" ]]; }
# Waits up to 15 s (powerdevil takes a hold on only after 5 s) until the
# desktop reports $1; $2 says when.
await() {
    wait_until 150 reports "$1" || fail "$2: the desktop reports '$(holds)', not '$1'"
    echo "$2: $1"
}
screen_saver_timeout() { xset q | awk '/timeout:/ {print $2; exit}'; }

# A program in a sandbox runs with sandboxed=(env ...).
sandboxed=()
start_program() {
    XDG_CONFIG_HOME=$work/config "${sandboxed[@]}" "$program" &
    pid=$!
    window=$(wait_window "$pid" Naksuri) || fail "no window titled Naksuri appeared"
    timeout 10 xdotool windowactivate --sync "$window" 2>/dev/null || true
}
# Types a countdown of 0:$1 as a user would, from the first showing's focus.
start_countdown() {
    xdotool type --delay 50 "00"
    xdotool key Return
    xdotool type --delay 50 "$1"
    xdotool key Return
}
# Closes the main window as the user would and checks that the program ends.
close_program() {
    if [[ $NAKSURI_WM == *-wayland ]]; then
        # Keys sent into XWayland never reach the compositor's own bindings:
        # "Close" as a task list asks for it instead.
        /usr/bin/python3 "$here/close_window.py" "$window" || fail "could not ask to close"
        wait_until 50 sh -c "! kill -0 $pid 2>/dev/null" || fail "still running after the main window was closed"
        wait "$pid" || fail "program exited with status $?"
    else
        close_and_expect_end "$pid" "$window"
    fi
    pid=
}
kill_program() {
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

case $desktop in
gnome)
    none="suspend=0 idle=0 holds="
    held() { echo "suspend=1 idle=0 holds=io.github.naksuri.Naksuri/Ajastin käy/4/$window"; }
    ;;
plasma)
    none="suspend=0 screen=0 holds="
    held() { echo "suspend=1 screen=0 holds=Naksuri/Ajastin käy"; }
    ;;
xfce)
    none="suspend=0 holds="
    ;;
esac
# Also waits for the power management to answer at all: a loaded machine
# may still be starting it.
await "$none" "before the first countdown"
timeout=$(screen_saver_timeout)

if [[ $desktop == xfce ]]; then
    # The portal is asked, as nothing better is on the bus, and refuses
    # suspend; the power manager is never asked.
    start_program
    start_countdown 30
    wait_until 100 answered 1 || fail "the portal did not answer: $(cat "$monitor")"
    grep -A1 member=Response "$monitor" | grep -q 'uint32 2' || fail "the portal did not refuse: $(cat "$monitor")"
    reports "$none" || fail "counting: the power manager holds $(holds)"
    [[ $(screen_saver_timeout) == "$timeout" ]] || fail "the screen saver's timeout changed while counting"
    xdotool key Tab Escape Return Return
    wait_until 100 answered 2 || fail "the second start was not answered: $(cat "$monitor")"
    reports "$none" || fail "counting again: the power manager holds $(holds)"
    kill_program
    reports "$none" || fail "after kill -9 the power manager holds $(holds)"
    (($(asked 'interface=org.freedesktop.PowerManagement.Inhibit') == 0)) ||
        fail "the power manager was asked: $(cat "$monitor")"
    echo "awake on $NAKSURI_WM: nothing held, as the power manager would stop the screen locking"
    exit 0
fi

start_program
start_countdown 30
await "$(held)" "counting"
[[ $(screen_saver_timeout) == "$timeout" ]] ||
    fail "the X screen saver's timeout went from $timeout to $(screen_saver_timeout) while counting"
# Esc in the seconds field stops the countdown; Enter in the minutes field,
# where the focus is left at both, moves on to the seconds field, whose Enter
# starts it again.
xdotool key Tab Escape
await "$none" "after Esc"
xdotool key Return Return
await "$(held)" "counting again"
# The stop button (client 53,0 19x19).
xdotool mousemove --window "$window" 62 9 click 1
await "$none" "after the stop button"
# Starts and stops faster than any answer comes, ending stopped: nothing is
# left, and the next start is the one hold there is (a hold left behind
# would show beside it by then).
xdotool mousemove --window "$window" 38 10 click 1
xdotool key --delay 0 Return Tab Escape Return Return Tab Escape Return Return Tab Escape
await "$none" "after quick starts and stops"
xdotool key Return Return
await "$(held)" "counting after quick starts and stops"
close_program
await "$none" "after closing the window"

# A countdown that expires lets go while the program runs on (long enough for
# powerdevil to take the hold on first).
start_program
start_countdown 12
await "$(held)" "counting to 00:00"
await "$none" "after 00:00"
kill -0 "$pid" 2>/dev/null || fail "the program ended at 00:00"
close_program

# Killed while counting: the desktop lets go when its connection closes.
start_program
start_countdown 30
await "$(held)" "counting before kill -9"
if [[ $desktop == gnome ]]; then
    # Meanwhile the session still goes idle, which is when GNOME Shell
    # blanks and locks the screen: with the idle delay cut to 2 s, the
    # session manager's presence turns idle (3). Last, as the shell may then
    # lock the screen.
    timeout 10 gsettings set org.gnome.desktop.session idle-delay 2 || fail "gsettings could not set the idle delay"
    idle_delay_set=1
    presence() {
        dbus-send --session --print-reply --reply-timeout=5000 --dest=org.gnome.SessionManager /org/gnome/SessionManager/Presence \
            org.freedesktop.DBus.Properties.Get string:org.gnome.SessionManager.Presence string:status |
            awk '/uint32/ {print $3}'
    }
    idle() { [[ $(presence) == 3 ]]; }
    wait_until 100 idle || fail "the session did not go idle while counting: presence $(presence), $(holds)"
    echo "the session went idle while counting"
fi
kill_program
await "$none" "after kill -9"

(($(asked 'interface=org.freedesktop.portal.Inhibit') == 0)) || fail "the portal was asked: $(cat "$monitor")"
(($(asked 'interface=org.freedesktop.PowerManagement.Inhibit') == 0)) ||
    fail "the freedesktop power manager was asked: $(cat "$monitor")"

if [[ $desktop == plasma ]]; then
    # In a sandbox the program sees only the portal, here through the bus
    # filter sandboxes use, and holds through KDE's portal backend: released
    # at the stop button and kill -9, and nothing left by quick starts and
    # stops (the backend's answer before its own request exists, which makes
    # a close right after it fail now and then, is shown in tst_awake). The
    # backend lists the hold without the program's name.
    xdg-dbus-proxy "$DBUS_SESSION_BUS_ADDRESS" "$work/sandbox-bus" --filter \
        --talk=org.freedesktop.portal.Desktop >"$work/proxy.log" 2>&1 &
    proxy_pid=$!
    wait_until 50 test -S "$work/sandbox-bus" || fail "xdg-dbus-proxy did not start: $(cat "$work/proxy.log")"
    sandboxed=(env DBUS_SESSION_BUS_ADDRESS="unix:path=$work/sandbox-bus")
    sandbox_held="suspend=1 screen=0 holds=/Ajastin käy"
    start_program
    start_countdown 30
    await "$sandbox_held" "counting in a sandbox"
    xdotool mousemove --window "$window" 62 9 click 1
    await "$none" "after the stop button in a sandbox"
    for _ in 1 2 3; do
        xdotool mousemove --window "$window" 38 10 click 1
        xdotool key --delay 0 Return Tab Escape Return Return Tab Escape Return Return Tab Escape
    done
    await "$none" "after quick starts and stops in a sandbox"
    xdotool key Return Return
    await "$sandbox_held" "counting in a sandbox after quick starts and stops"
    kill_program
    await "$none" "after kill -9 in a sandbox"
fi
echo "awake on $NAKSURI_WM: all checks passed"
