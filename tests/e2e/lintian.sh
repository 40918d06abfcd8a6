#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package with CPack and checks it with lintian: no error and
# no warning may be left (informational tags are allowed).
#   lintian.sh BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "$0")/common.sh"
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps)"

work=$(mktemp -d /tmp/naksuri-lintian.XXXXXX)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$work"/naksuri_*.deb)
[[ -f ${debs[0]} ]] || fail "cpack made no naksuri_*.deb"

# lintian's exit status depends on its own fail-on setting; the tags decide here.
lintian --no-tag-display-limit "${debs[0]}" >"$work/lintian.log" 2>&1 || true
if grep -E '^[EW]: ' "$work/lintian.log" >&2; then
    fail "lintian reports errors or warnings on the package"
fi
echo "lintian: 1 passed, 0 failed"
