#!/usr/bin/env bash
# The program file runs on Windows 7 SP1 and later: it imports only DLLs
# that every Windows has (the C and C++ runtimes and the thread library are
# linked in, not imported), from them only functions on the list of allowed
# imports with the Windows version that introduced each, none newer than
# Windows 7 (6.1), and its PE header asks for no newer subsystem. Prints
# every import with its Windows version.
# usage: check_imports.sh <list of allowed imports> <program.exe>
set -euo pipefail
list=$1 program=$2
floor=6.1
header=$(x86_64-w64-mingw32-objdump -p "$program")
awk -v floor="$floor" -v list="$list" -v program="$program" '
  function newer(version) {
    split(version, v, "."); split(floor, f, ".")
    return v[1] + 0 > f[1] + 0 || (v[1] + 0 == f[1] + 0 && v[2] + 0 > f[2] + 0)
  }
  BEGIN {
    while ((getline line < list) > 0) {
      if (line ~ /^[ \t]*(#|$)/) continue
      n = split(line, field, /[ \t]+/)
      key = tolower(field[1]) " " field[2]
      if (key in version) { print list ": " key " is listed twice"; failed = 1 }
      version[key] = field[3]
      name = field[4]
      for (i = 5; i <= n; i++) name = name " " field[i]
      windows[key] = name
      if (field[3] !~ /^[0-9]+\.[0-9]+$/ || name == "") {
        print list ": no Windows version for " key; failed = 1
      }
    }
  }
  /^MajorSubsystemVersion/ { major = $2 }
  /^MinorSubsystemVersion/ { minor = $2 }
  /^The Import Tables/ { in_imports = 1; next }
  /^(The |PE File Base Relocations)/ { in_imports = 0 }
  in_imports && /^\tDLL Name: / { dll = tolower($3); next }
  in_imports && /^\tvma:/ { next }
  # binutils 2.40 (Debian 12): "vma<TAB>hint  name"; 2.44 (Debian 13) adds an
  # ordinal column, "<none>" for an import by name: "vma  ordinal  hint  name".
  in_imports && dll != "" && /^\t[0-9a-f]+[\t ]/ {
    if ($2 == "<none>") { $2 = $3; $3 = $4; NF = 3 }
    if (NF < 3) { print "imports an unnamed entry (ordinal " $2 ") of " dll; failed = 1; next }
    key = dll " " $3
    count++
    if (!(key in version)) {
      print "imports " key ", which is not on the list of allowed imports"; failed = 1
    } else if (newer(version[key])) {
      print "imports " key ", which came with " windows[key] " (" version[key] "): newer than Windows 7"
      failed = 1
    } else {
      printf "  %-40s %s (%s)\n", key, windows[key], version[key]
    }
  }
  in_imports && /^$/ { dll = "" }
  END {
    if (count == 0) { print "no imports read from " program; exit 1 }
    if (major == "" || minor == "") { print "no subsystem version read from " program; exit 1 }
    if (newer(major "." minor)) {
      print "subsystem version " major "." minor ": newer than Windows 7"; failed = 1
    } else {
      print "subsystem version " major "." minor
    }
    print count " imports"
    exit failed
  }
' <<<"$header"
