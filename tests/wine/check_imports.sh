#!/usr/bin/env bash
# The program file imports only DLLs that every Windows has: the C and C++
# runtimes and the thread library are linked in, not imported.
# usage: check_imports.sh <program.exe>
set -euo pipefail
allowed="kernel32.dll user32.dll gdi32.dll comctl32.dll shell32.dll advapi32.dll msvcrt.dll"
imports=$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z')
[[ -n $imports ]] || { echo "no imports read from $1"; exit 1; }
status=0
for dll in $imports; do
  if [[ " $allowed " != *" $dll "* ]]; then
    echo "imports $dll, which not every Windows has"
    status=1
  fi
done
echo "imports:" $imports
exit $status
