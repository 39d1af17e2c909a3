#!/usr/bin/env bash
# Makes the private Wine prefix that every Wine case of this test run uses.
# usage: make_prefix.sh <prefix>
set -euo pipefail
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all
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
