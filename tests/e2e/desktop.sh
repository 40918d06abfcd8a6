#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window behaviour on the window manager of the current desktop, checked
# from outside on the built program: size, centring (also for quick successive
# starts), stay-on-top over another program, start-up focus, a countdown that
# expires, the error box, the help window above and the about window below the
# main window, help and about coming back as the same windows after an error
# box, taskbar entries, minimised windows coming back, and closing.
# Run on each desktop by `scripts/test --desktops` (scripts/with-desktop
# --wm NAME --panel); with a panel the task list itself is read over AT-SPI.
# NAKSURI_DESKTOP_SCALE runs the program on a scaled screen: 150% or 200%
# through Qt's scale factor (QT_SCALE_FACTOR, for the program only), 144dpi or
# 192dpi through the desktop's Xft.dpi as GNOME and KDE set it on X11. Sizes
# and places are then read in the X server's device pixels: the client area
# 113x20 times the scale, the outer frame centred, help and about 4 px times
# the scale away. Only those checks run at scale.
#   desktop.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# A plain ctest would run this once more on its own openbox desktop.
if [[ -z ${NAKSURI_DESKTOP_MATRIX:-} ]]; then
    echo "run by scripts/test --desktops"
    exit 77
fi

wm=${NAKSURI_WM:-unknown}
# The window manager that frames the windows: a whole desktop's is one of the
# bare ones, with the desktop's own settings.
case $wm in
kwin* | plasma*) manager=kwin ;;
mutter* | gnome-shell*) manager=mutter ;;
xfwm4 | xfce*) manager=xfwm4 ;;
*) manager=$wm ;;
esac
scale=${NAKSURI_DESKTOP_SCALE:-100%}
# The program's own environment: nothing else on the desktop is scaled by it.
program_env=(env)
case $scale in
100%) percent=100 ;;
[1-9]*%)
    percent=${scale%\%}
    program_env+=(QT_SCALE_FACTOR="$(awk -v p="$percent" 'BEGIN {print p / 100}')")
    ;;
[1-9]*dpi)
    percent=$((${scale%dpi} * 100 / 96))
    echo "Xft.dpi: ${scale%dpi}" | xrdb -merge || { echo "xrdb could not set Xft.dpi" >&2; exit 1; }
    ;;
*) echo "NAKSURI_DESKTOP_SCALE is '$scale', not e.g. 150% or 192dpi" >&2; exit 2 ;;
esac
# scaled N: N design pixels in device pixels at this scale, rounded.
scaled() { echo $((($1 * percent + 50) / 100)); }
gap=$(scaled 4)
probe=("/usr/bin/python3" "$here/atspi_probe.py")
passed=0
failed=()
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    # The accessibility bus launcher leads its own process group.
    [[ -n $a11y_launcher ]] && kill -- "-$a11y_launcher" 2>/dev/null || true
}
trap cleanup EXIT

# check NAME FUNCTION: runs one check in a subshell; a failing check says why
# (problem) and the others still run.
check() {
    local name=$1 started=$SECONDS said
    shift
    if said=$("$@" 2>&1); then
        passed=$((passed + 1))
        echo "PASS $name ($((SECONDS - started)) s)${said:+: ${said##*$'\n'}}"
    else
        failed+=("$name")
        echo "FAIL $name: ${said##*$'\n'}"
    fi
}
problem() {
    echo "$*" >&2
    exit 1
}

start_a11y_bus

# Starts the program with its accessibility bridge on; sets pid and main.
start_program() {
    QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${program_env[@]}" "$program" &
    pid=$!
    pids+=("$pid")
    main=$(wait_window "$pid" Naksuri) || fail "no window titled Naksuri appeared"
}

# Waits up to 10 s until the fields read over AT-SPI hold every key=value given.
wait_fields() {
    local said
    said=$("${probe[@]}" wait "$pid" "$@") || problem "$said"
}

# The outer frame is centred on the screen: (screen - outer) / 2, remainders dropped.
centred() {
    read_geometry "$1" || return 1
    ((ox == (sw - ow) / 2 && oy == (sh - oh) / 2))
}
read -r sw sh < <(xdpyinfo | awk '/dimensions:/ {split($2, a, "x"); print a[1], a[2]}')

size_and_centre() {
    wait_until 50 centred "$main" || true
    read_geometry "$main" || problem "the window manager did not frame the main window"
    client_size_right || problem "client area ${w}x${h}, not ${want_w}x${want_h} (frame $fl,$fr,$ft,$fb)"
    centred "$main" || problem "outer frame ${ow}x${oh} at ${ox},${oy}, not centred at $(((sw - ow) / 2)),$(((sh - oh) / 2))"
    echo "client area ${w}x${h}, outer frame ${ow}x${oh} at ${ox},${oy}"
}
# KWin makes a framed window's client area at least as high as its frame's
# borders together (its title bar: 37 or 41 px with Breeze here), whatever the
# window's size hints say; Qt then takes that height in whole design pixels,
# so at scale it may stay up to one design pixel below (41 px borders: 113x41
# at 100 %, 170x40 at 150 %, 226x40 at 200 %). Elsewhere the client area is
# exactly 113x20 times the scale; where that is no whole number Qt may round
# either way, so one device pixel more or less passes.
want_w=$(scaled 113)
want_h=$(scaled 20)
slack=0
(((113 * percent) % 100 || (20 * percent) % 100)) && slack=1
client_size_right() {
    ((w >= want_w - slack && w <= want_w + slack)) || return 1
    if [[ $manager == kwin ]] && ((ft + fb > want_h)); then
        ((h <= ft + fb && h * 100 > (ft + fb) * 100 - percent))
    else
        ((h >= want_h - slack && h <= want_h + slack))
    fi
}

starts_active() {
    wait_until 50 test "$(active_window)" = "$main" || problem "the main window is not active"
    has_state "$main" _NET_WM_STATE_ABOVE || problem "the main window is not stay-on-top"
    wait_fields focus=minutes minutes=00 seconds=00 selected=00 start=1 stop=0
}

countdown_expires() {
    # A digit typed over the selected "00" replaces both positions (the
    # accessible text leaves out the trailing blank).
    xdotool type 0
    wait_fields focus=minutes minutes=0
    xdotool key Return
    wait_fields focus=seconds minutes=00
    xdotool type 5
    xdotool key Return
    # Counting: any of the four seconds after the first tick, which together
    # last long enough for a probe that starts late on a busy machine.
    wait_fields start=0 stop=1 minutes=00 'seconds=04|03|02|01'
    wait_fields minutes=00 seconds=00 start=1 stop=0
}

above_other_program() {
    xlogo 2>/dev/null &
    other_pid=$!
    trap 'kill $other_pid 2>/dev/null || true' EXIT
    local other=
    for _ in $(seq 100); do
        other=$(xdotool search --onlyvisible --class '^xlogo$' 2>/dev/null | head -n1) && [[ -n $other ]] && break
        sleep 0.1
    done
    [[ -n $other ]] || problem "xlogo did not appear"
    xdotool windowactivate --sync "$other" 2>/dev/null || true
    wait_until 50 test "$(active_window)" = "$other" || problem "could not activate xlogo"
    wait_until 30 stacked_above "$main" "$other" || problem "xlogo covers the main window"
    has_state "$main" _NET_WM_STATE_ABOVE || problem "the main window lost stay-on-top"
    # Back to the main window before the other one goes: when the active
    # window goes away, xfwm4 marks a stay-on-top Qt window next in line active
    # without giving it the keyboard focus (any Qt window, not only ours).
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    wait_until 50 test "$(active_window)" = "$main" || problem "could not activate the main window again"
    kill "$other_pid"
}

error_box() {
    wait_fields focus=minutes
    xdotool type x
    local box=
    for _ in $(seq 100); do
        box=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Naksuri$' 2>/dev/null |
            grep -vx "$main" | head -n1) && [[ -n $box ]] && break
        sleep 0.1
    done
    [[ -n $box ]] || problem "no error box after a refused character"
    wait_until 30 stacked_above "$box" "$main" || problem "the error box is below the main window"
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    xdotool key Return
    wait_until 50 sh -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" ||
        problem "the error box did not close"
    wait_until 50 has_state "$main" _NET_WM_STATE_ABOVE || problem "not stay-on-top after the box"
    wait_until 50 test "$(active_window)" = "$main" || problem "the main window is not active after the box"
    wait_fields focus=minutes minutes=00
}

# The help window's outer bottom edge 4 px (times the scale) above the main
# window's outer top edge, the about window's outer top 4 px below its outer
# bottom, left edges aligned; each from its own frame.
help_placed() {
    read_geometry "$help" || return 1
    local hx=$ox hy=$oy hh=$oh
    read_geometry "$main" || return 1
    ((hx == ox)) && placed_at "$hy" $((oy - gap - hh)) "$hh"
}
about_placed() {
    read_geometry "$about" || return 1
    local ax=$ox ay=$oy ah=$oh
    read_geometry "$main" || return 1
    ((ax == ox)) && placed_at "$ay" $((oy + oh + gap)) "$ah"
}
# placed_at GOT WANTED HEIGHT: a window's outer top is where it was asked for.
# KWin and mutter keep the windows they manage wholly on the screen: a place
# that crosses the screen's top or bottom edge ends at that edge (at 200 % on
# 1280x1024 the about window, 487 px high, does not fit below the main
# window). Such a place is named in $kept for the check's message.
kept=
placed_at() {
    local got=$1 wanted=$2 height=$3
    ((got == wanted)) && return 0
    [[ $manager == kwin || $manager == mutter ]] || return 1
    if ((wanted < 0 && got == 0)) || ((wanted + height > sh && got == sh - height)); then
        kept="y=$wanted would cross the screen's edge: the window manager keeps it at y=$got"
        return 0
    fi
    return 1
}
describe_placement() {
    local what=$1 window=$2 gx gy gh
    read_geometry "$window" || { echo "$what not framed"; return; }
    gx=$ox gy=$oy gh=$oh
    read_geometry "$main" || true
    echo "$what outer frame ${gx},${gy} (height $gh, frame $fl,$fr,$ft,$fb), main outer ${ox},${oy} height $oh"
}
no_taskbar_entry() {
    has_state "$1" _NET_WM_STATE_SKIP_TASKBAR && has_state "$1" _NET_WM_STATE_SKIP_PAGER
}

help_above() {
    xdotool key F1
    help=$(wait_window "$pid" 'Naksurin ohje') || problem "F1 opened no help window"
    wait_until 50 help_placed || problem "$(describe_placement help "$help")"
    wait_until 30 test "$(active_window)" = "$main" || problem "the main window lost the activation to help"
    wait_fields focus=minutes
    no_taskbar_entry "$help" || problem "help window lacks skip-taskbar/skip-pager: $(xprop -id "$help" _NET_WM_STATE)"
    [[ -z $kept ]] || echo "$kept"
}

click_about() { xdotool mousemove --window "$help" "$(scaled 144)" "$(scaled 116)" click 1; }
about_below() {
    # "Tietoja" lies at 120,104 (49x25) in the help window.
    click_about
    about=$(wait_window "$pid" Tietoja) || problem "\"Tietoja\" opened no about window"
    wait_until 50 about_placed || problem "$(describe_placement about "$about")"
    no_taskbar_entry "$about" || problem "about window lacks skip-taskbar/skip-pager: $(xprop -id "$about" _NET_WM_STATE)"
    [[ -z $kept ]] || echo "$kept"
}

# An error box lowers the open help window out of the stay-on-top layer and
# raises it again. Closed and opened again afterwards, help and about are the
# same X windows as before: out of the task list and the pager, in their places.
back_as_they_were() {
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    error_box
    local window
    for window in "$help" "$about"; do
        /usr/bin/python3 "$here/close_window.py" "$window" || problem "could not ask to close"
        wait_until 50 sh -c "! xwininfo -id $window | grep -q IsViewable" || problem "window $window did not close"
    done
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    wait_fields focus=minutes
    xdotool key F1
    window=$(wait_window "$pid" 'Naksurin ohje') || problem "F1 opened no help window"
    [[ $window == "$help" ]] || problem "help came back as a new X window ($window, was $help)"
    wait_until 50 help_placed || problem "$(describe_placement "help after the box" "$help")"
    no_taskbar_entry "$help" || problem "help lacks skip-taskbar/skip-pager after the box: $(xprop -id "$help" _NET_WM_STATE)"
    click_about
    window=$(wait_window "$pid" Tietoja) || problem "\"Tietoja\" opened no about window"
    [[ $window == "$about" ]] || problem "about came back as a new X window ($window, was $about)"
    wait_until 50 about_placed || problem "$(describe_placement "about after the box" "$about")"
    no_taskbar_entry "$about" || problem "about lacks skip-taskbar/skip-pager after the box: $(xprop -id "$about" _NET_WM_STATE)"
}

# GNOME Shell's overview, open or not, as the user opens and leaves it.
gnome_overview() {
    dbus-send --session --print-reply --dest=org.gnome.Shell /org/gnome/Shell \
        "org.freedesktop.DBus.Properties.$1" string:org.gnome.Shell string:OverviewActive "${@:2}"
}
overview_left() { gnome_overview Get | grep -q 'boolean false'; }

one_task_entry() {
    ! has_state "$main" _NET_WM_STATE_SKIP_TASKBAR || problem "the main window has no taskbar entry"
    # The entry's picture: task lists show the window's own icon. grep reads
    # all of xprop's long output: one that stopped at the first match would
    # leave xprop to die of SIGPIPE, which pipefail counts as a failure.
    xprop -id "$main" _NET_WM_ICON 2>/dev/null | grep -c 'Icon (' >/dev/null || problem "the main window has no icon for its entry"
    # The desktop's own list of windows to switch to: a panel's task list, or
    # GNOME Shell's overview, which it has instead.
    local list=
    if [[ $wm == gnome-shell* ]]; then
        list=overview
        gnome_overview Set variant:boolean:true >/dev/null || problem "could not open GNOME Shell's overview"
    elif xdotool search --onlyvisible --classname '^(xfce4-panel|plasmashell)$' >/dev/null 2>&1; then
        list=tasks
    fi
    if [[ -n $list ]]; then
        local tasks deadline=$((SECONDS + 10))
        while :; do
            tasks=$("${probe[@]}" "$list" Naksuri) || tasks=
            [[ $tasks == tasks=1 ]] && break
            ((SECONDS < deadline)) || break
            sleep 0.3
        done
        local where="the panel's task list"
        if [[ $list == overview ]]; then
            where="GNOME Shell's overview"
            gnome_overview Set variant:boolean:false >/dev/null
            wait_until 50 overview_left || problem "GNOME Shell's overview did not close"
        fi
        [[ $tasks == tasks=1 ]] || problem "$where shows '${tasks:-nothing}' entries titled Naksuri, not 1"
        echo "one entry titled Naksuri in $where"
    fi
}

# Minimises a window as its minimise box would; fails when the window manager
# refuses (mutter and KWin honour a window's request for no minimise box).
minimise() {
    xdotool windowminimize "$1" 2>/dev/null || true
    wait_until 20 sh -c "! xwininfo -id $1 | grep -q IsViewable"
}

minimised_come_back() {
    local came_back=()
    if minimise "$help"; then
        xdotool windowactivate --sync "$main" 2>/dev/null || true
        xdotool key F1
        wait_until 50 on_screen "$help" || problem "a minimised help window did not come back on F1"
        wait_until 50 help_placed || problem "$(describe_placement "help after minimising" "$help")"
        came_back+=(help)
    fi
    if minimise "$about"; then
        click_about
        wait_until 50 on_screen "$about" || problem "a minimised about window did not come back on \"Tietoja\""
        wait_until 50 about_placed || problem "$(describe_placement "about after minimising" "$about")"
        came_back+=(about)
    fi
    if minimise "$main"; then
        # What a task list does when its entry is clicked.
        xdotool windowactivate "$main" 2>/dev/null || true
        wait_until 50 on_screen "$main" || problem "a minimised main window did not come back when activated"
        came_back+=(main)
    fi
    echo "minimisable here and back again: ${came_back[*]:-none}"
}

close_ends() {
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    if [[ $wm == *-wayland ]]; then
        # Keys and clicks sent into XWayland never reach the compositor's own
        # bindings and frames: "Close" as a task list asks for it instead.
        /usr/bin/python3 "$here/close_window.py" "$main" || problem "could not ask to close"
    else
        xdotool key alt+F4
    fi
    wait_until 50 sh -c "! kill -0 $pid 2>/dev/null" || problem "still running after the main window was closed"
}

# Several programs started at once are each centred by their outer frame.
quick_starts() {
    local starts=() windows=() p window
    for _ in 1 2 3 4; do
        "${program_env[@]}" "$program" &
        starts+=($!)
    done
    trap 'kill ${starts[*]} 2>/dev/null || true' EXIT
    for p in "${starts[@]}"; do
        window=$(wait_window "$p" Naksuri) || problem "a quick start showed no window"
        windows+=("$window")
    done
    for window in "${windows[@]}"; do
        wait_until 50 centred "$window" || { read_geometry "$window" || true; problem \
            "a quick start's outer frame ${ow:-?}x${oh:-?} is at ${ox:-?},${oy:-?}, not $(((sw - ${ow:-0}) / 2)),$(((sh - ${oh:-0}) / 2))"; }
        client_size_right || problem "a quick start's client area is ${w}x${h}"
    done
    for p in "${starts[@]}"; do kill "$p" 2>/dev/null || true; done
}

# At scale only what the scale can change runs: sizes and places (and the
# start-up activation F1 relies on); the rest is the same at any scale.
skipped=()
unscaled_check() {
    if ((percent == 100)); then check "$@"; else skipped+=("$1"); fi
}

began=$SECONDS
start_program
check "size and centre" size_and_centre
check "starts active, minutes field focused with 00 selected" starts_active
unscaled_check "countdown 0:05 runs and expires" countdown_expires
unscaled_check "stays above another program's active window" above_other_program
unscaled_check "error box above; then stay-on-top and focus back" error_box
check "F1: help $gap px above, main keeps the focus" help_above
help=$(find_window "$pid" 'Naksurin ohje')
if [[ -n $help ]]; then
    check "Tietoja: about $gap px below" about_below
    about=$(find_window "$pid" Tietoja)
    [[ -n $about ]] && unscaled_check "after an error box help and about come back as they were" back_as_they_were
    unscaled_check "one taskbar entry" one_task_entry
    [[ -n $about ]] && unscaled_check "minimised windows come back" minimised_come_back
fi
check "closing the main window ends the program" close_ends
if ! kill -0 "$pid" 2>/dev/null && ! wait "$pid"; then
    failed+=("clean exit")
    echo "FAIL clean exit: the program exited with a failure status"
fi
check "quick successive starts centred" quick_starts

for name in "${skipped[@]}"; do echo "SKIP $name: not checked at scale, only sizes and places are"; done
echo "desktop $wm at $scale: $passed passed, ${#failed[@]} failed in $((SECONDS - began)) s"
((${#failed[@]} == 0))
