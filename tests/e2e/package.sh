#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package with CPack, installs it into this machine's system
# with apt-get as a user would, starts the installed /usr/bin/naksuri on the
# current desktop, closes it, and removes the package again. It needs root and
# NAKSURI_SYSTEM_TESTS=1, and leaves the machine as it found it, also when a
# check fails.
#   package.sh BUILD_DIR
set -euo pipefail
build=$1
skip() { echo "SKIP: $*"; exit 77; }
source "$(dirname "$0")/common.sh"

[[ ${NAKSURI_SYSTEM_TESTS:-} == 1 ]] || skip "changes the system; runs with NAKSURI_SYSTEM_TESTS=1 (ctest -L system)"
((EUID == 0)) || skip "installing a package into the system needs root"
command -v apt-get >/dev/null || skip "no apt-get on this machine"
# A package the user installed is theirs; this test would remove it at the end.
if [[ $(dpkg-query -W -f='${db:Status-Status}' naksuri 2>/dev/null || true) == installed ]]; then
    skip "a naksuri package is already installed here; not touching it"
fi

work=$(mktemp -d /tmp/naksuri-package.XXXXXX)
chmod 755 "$work" # apt's download user reads the local .deb from here
installed=
pid=
cleanup() {
    [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
    if [[ -n $installed ]]; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -q naksuri >"$work/remove.log" 2>&1 ||
            { echo "could not remove the naksuri package:" >&2; cat "$work/remove.log" >&2; }
    fi
    rm -rf "$work"
}
trap cleanup EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$work"/naksuri_*.deb)
[[ -f ${debs[0]} ]] || fail "cpack made no naksuri_*.deb"
deb=${debs[0]}

# Runtime dependencies: the libraries found by dpkg-shlibdeps and the fonts the
# windows are laid out for.
depends=$(dpkg-deb -f "$deb" Depends)
depends_names=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
for want in libqt6widgets6 libqt6gui6 libpulse0 libsndfile1 libstdc++6 fonts-liberation2 fonts-dejavu-core; do
    grep -qxF "$want" <<<"$depends_names" || fail "Depends lacks $want: $depends"
done
# The alarm goes to the sound server's client directly: nothing of Qt Multimedia
# (and the FFmpeg, GStreamer and Qt Network behind it) comes with the package.
for unwanted in libqt6multimedia6 libqt6network6; do
    ! grep -qxF "$unwanted" <<<"$depends_names" || fail "Depends pulls $unwanted: $depends"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for want in ./usr/bin/naksuri ./usr/share/applications/io.github.naksuri.Naksuri.desktop \
    ./usr/share/metainfo/io.github.naksuri.Naksuri.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/naksuri.png ./usr/share/icons/hicolor/scalable/apps/naksuri.svg; do
    grep -qxF "$want" <<<"$contents" || fail "package lacks $want"
done
# The one shared object is the program's own sound module, loaded when a sound
# is chosen, in a folder of the program's own: no library for other programs
# and none for the dynamic linker's cache.
module=./usr/lib/naksuri/modules/naksuri-sound.so
[[ $(grep '\.so' <<<"$contents") == "$module" ]] ||
    fail "package installs other shared objects than $module: $(grep '\.so' <<<"$contents")"
# Only the program is installed, never the test or benchmark helpers.
[[ $(grep -c '^./usr/bin/.' <<<"$contents") == 1 ]] || fail "package installs more than one program"

# Installed offline: everything it depends on is already here for the build,
# and recommended extras are not fetched.
installed=1
(cd "$work" && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=60 "./$(basename "$deb")") >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "apt-get install of the package failed"; }
[[ -x /usr/bin/naksuri ]] || fail "/usr/bin/naksuri is not installed"
# Everything the sound module needs comes with the package's dependencies.
missing=$(ldd "${module#.}" | grep 'not found' || true)
[[ -z $missing ]] || fail "the sound module's libraries are missing: $missing"

# Started as from the menu: no platform chosen, so the program picks X11 itself.
env -u QT_QPA_PLATFORM /usr/bin/naksuri >"$work/run.log" 2>&1 &
pid=$!
window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name '^Naksuri$' 2>/dev/null | head -n1) && [[ -n $window ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
[[ -n $window ]] || { cat "$work/run.log" >&2; fail "the installed program showed no window titled Naksuri"; }
# The taskbar matches the window to the menu entry (StartupWMClass) by its class.
xprop -id "$window" WM_CLASS | grep -q '"Naksuri"$' || fail "window class is $(xprop -id "$window" WM_CLASS)"

# Closing the main window ends the program at once.
close_and_expect_end "$pid" "$window"
pid=

DEBIAN_FRONTEND=noninteractive apt-get remove -y -q naksuri >"$work/remove.log" 2>&1 ||
    { cat "$work/remove.log" >&2; fail "apt-get remove naksuri failed"; }
installed=
[[ ! -e /usr/bin/naksuri ]] || fail "/usr/bin/naksuri is still there after removing the package"
echo "package: all checks passed"
