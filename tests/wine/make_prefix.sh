#!/usr/bin/env bash
# Makes the private Wine prefix that every Wine case of one Windows build
# uses in this test run: win32 (a 32-bit Windows) or win64 (a 64-bit one,
# which runs 32-bit programs too).
# usage: make_prefix.sh <prefix> <win32|win64>
set -euo pipefail
prefix=$1
source "$(dirname "$0")/word_size.sh"
[[ $2 == win32 ]] && skip_unless_32bit_runs
export WINEPREFIX=$prefix WINEARCH=$2 WINEDEBUG=-all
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
grep -qx "#arch=$2" "$prefix/system.reg" || { echo "$prefix is not a $2 prefix"; exit 1; }
