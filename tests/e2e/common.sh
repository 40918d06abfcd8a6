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

# Polls up to $1 tenths of a second until the command in $2... succeeds.
wait_until() {
    local tries=$1
    shift
    while ((tries-- > 0)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# The accessibility bus, over which the fields are read as a screen reader
# reads them. Started unless the session has one already (a panel may have
# started it); its launcher leads its own process group, whose id goes into
# $a11y_launcher for the caller to end.
a11y_bus_running() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true
}
a11y_launcher=
start_a11y_bus() {
    a11y_bus_running && return 0
    setsid /usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 >/dev/null 2>&1 &
    a11y_launcher=$!
    wait_until 100 a11y_bus_running || fail "the accessibility bus did not start"
}

# The visible top-level window of program $1 titled exactly $2 (empty if none).
# --all: without it xdotool takes any window that matches either condition.
find_window() {
    xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -n1
}

# Waits up to 10 s for find_window and prints the window.
wait_window() {
    local window
    for _ in $(seq 100); do
        window=$(find_window "$1" "$2")
        [[ -n $window ]] && { echo "$window"; return 0; }
        sleep 0.1
    done
    return 1
}

# Reads a window's client area (x y w h, absolute) and the window manager's
# frame around it (fl fr ft fb) into the caller's variables; the outer frame
# is then ox oy ow oh. Fails while the window manager has not framed it yet.
read_geometry() {
    local info extents
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    eval "$(awk -F: '
        /Absolute upper-left X/ {print "x=" $2+0}
        /Absolute upper-left Y/ {print "y=" $2+0}
        /^ *Width/ {print "w=" $2+0}
        /^ *Height/ {print "h=" $2+0}' <<<"$info")"
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
    read -r fl fr ft fb <<<"$extents"
    [[ ${fb:-} =~ ^[0-9]+$ ]] || return 1
    ox=$((x - fl)) oy=$((y - ft)) ow=$((w + fl + fr)) oh=$((h + ft + fb))
}

# Whether window $1's _NET_WM_STATE holds the atom $2 (e.g. _NET_WM_STATE_ABOVE).
has_state() {
    xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -qw "$2"
}

# The window the window manager reports as active, as a decimal id.
active_window() {
    local id
    id=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# //p' | cut -d, -f1)
    [[ -n $id ]] && printf '%d\n' "$id"
}

# Whether window $1 lies above window $2 in the window manager's stacking order.
stacked_above() {
    local order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed -n 's/.*# //p' | tr -d ,)
    local upper=-1 lower=-1 i=0 id
    for id in $order; do
        (($(printf '%d' "$id") == $1)) && upper=$i
        (($(printf '%d' "$id") == $2)) && lower=$i
        i=$((i + 1))
    done
    ((upper >= 0 && lower >= 0 && upper > lower))
}

# Whether window $1 is mapped and not minimised.
on_screen() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' && ! has_state "$1" _NET_WM_STATE_HIDDEN
}
