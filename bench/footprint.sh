#!/usr/bin/env bash
# Prints the released programs' footprint: stripped sizes, and for each
# Windows program the DLLs it imports and how many functions from each.
# usage: footprint.sh <Linux comwedge> <64-bit comwedge.exe> <32-bit comwedge.exe>
set -euo pipefail
linux=$1 win64=$2 win32=$3
stripped=$(mktemp)
trap 'rm -f "$stripped"' EXIT
limit=1048576

echo "Footprint (stripped)"
strip -o "$stripped" "$linux"
echo "  Linux comwedge:              $(stat -c %s "$stripped") bytes"
windows() {  # label strip program
  "$2" -o "$stripped" "$3"
  echo "  $1 $(stat -c %s "$stripped") bytes (goal: under $limit)"
  echo "    imports: $(x86_64-w64-mingw32-objdump -p "$3" | awk '
    /^\tDLL Name: / { dll = $3; order[++n] = dll; next }
    dll != "" && /^\t[0-9a-f]+\t/ { count[dll]++ }
    /^$/ { dll = "" }
    END { for (i = 1; i <= n; i++) { printf "%s%s %d", sep, order[i], count[order[i]]; sep = ", " } }')"
}
windows "comwedge.exe, 32-bit (i686):" i686-w64-mingw32-strip "$win32"
windows "comwedge-x64.exe (x86_64):  " x86_64-w64-mingw32-strip "$win64"
