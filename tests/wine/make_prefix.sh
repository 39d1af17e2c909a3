#!/usr/bin/env bash
# Makes the private Wine prefix that every Wine case of one Windows build
# uses in this test run: win32 (a 32-bit Windows) or win64 (a 64-bit one,
# which runs 32-bit programs too).
# usage: make_prefix.sh <prefix> [win32|win64 (the default)]
set -euo pipefail
prefix=$1 arch=${2:-win64}
source "$(dirname "$0")/word_size.sh"
if [[ $arch == win32 ]]; then skip_unless_32bit_runs; fi
export WINEPREFIX=$prefix WINEARCH=$arch WINEDEBUG=-all
# No Mono, no Gecko (nothing here needs them, and there is no network), no
# menu entries on the host.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
unset DISPLAY
wineserver -k 2>/dev/null || true
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
wineboot -i >/dev/null 2>&1 || true
wineserver -w
test -f "$prefix/system.reg"
grep -qx "#arch=$arch" "$prefix/system.reg" || { echo "$prefix is not a $arch prefix"; exit 1; }
