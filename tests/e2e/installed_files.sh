#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix, as `cmake --install` does for a user,
# and checks what a desktop reads from it: the menu entry and the metainfo pass
# their validators, and every name they refer to (program, icon, desktop id)
# is really installed.
#   installed_files.sh BUILD_DIR
set -euo pipefail
build=$1
id=io.github.naksuri.Naksuri
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/naksuri-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/usr
cmake --install "$build" --prefix "$root" >"$work/install.log" || { cat "$work/install.log" >&2; fail "cmake --install failed"; }

desktop=$root/share/applications/$id.desktop
metainfo=$root/share/metainfo/$id.metainfo.xml
[[ -f $desktop ]] || fail "no $id.desktop in share/applications"
[[ -f $metainfo ]] || fail "no $id.metainfo.xml in share/metainfo"

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $id.desktop"
# --strict: warnings and infos fail too; validate-tree also checks that the
# metainfo's launchable names a desktop file that is installed beside it.
appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli rejects the metainfo"
appstreamcli validate-tree --no-net --strict "$work" || fail "appstreamcli rejects the installed tree"

# The entry's keys, as menus and taskbars use them.
key() { sed -n "s/^$1=//p" "$desktop"; }
while IFS='|' read -r name want; do
    got=$(key "$name")
    [[ $got == "$want" ]] || fail "desktop entry $name is '$got', expected '$want'"
done <<'TABLE'
Type|Application
Name|Naksuri
Exec|naksuri
Icon|naksuri
Terminal|false
Categories|Utility;Clock;
StartupWMClass|Naksuri
TABLE
[[ -n $(key 'Comment\[fi\]') ]] || fail "no Finnish comment"
[[ -n $(key GenericName) ]] || fail "no generic name"

[[ -x $root/bin/$(key Exec) ]] || fail "Exec names '$(key Exec)', which is not installed in bin/"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo does not launch $id.desktop"
grep -q "<binary>$(key Exec)</binary>" "$metainfo" || fail "metainfo does not provide the binary"

# The icon the entry names, in every size the hicolor theme gets, exactly that size.
icon=$(key Icon)
for size in 16 32 48; do
    png=$root/share/icons/hicolor/${size}x$size/apps/$icon.png
    [[ -f $png ]] || fail "no ${size}x$size icon"
    file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "${size}x$size icon is $(file -b "$png")"
done
svg=$root/share/icons/hicolor/scalable/apps/$icon.svg
[[ -f $svg ]] || fail "no scalable icon"
grep -q '<svg' "$svg" || fail "scalable icon is not SVG"
echo "installed files: all checks passed"
