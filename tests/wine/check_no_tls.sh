#!/usr/bin/env bash
# A library that gets loaded into a running program under Wine has no TLS
# directory: with one, Wine's loader walks every thread's TLS block while it
# loads the library, and Wine 8.0 has been seen to hang there for ever,
# holding the loader lock. Prints each library's data-directory entry.
# usage: check_no_tls.sh <library.dll>...
set -euo pipefail
failed=0
for library in "$@"; do
  # "Entry 9 <address> <size> Thread Storage Directory [.tls]"
  entry=$(x86_64-w64-mingw32-objdump -p "$library" | grep -E '^Entry 9 .*Thread Storage Directory' || true)
  read -r _ _ address size _ <<<"$entry"
  if [[ -z $entry || -z $size ]]; then
    echo "$library: no TLS data-directory entry read"
    failed=1
  elif [[ $address =~ ^0+$ && $size =~ ^0+$ ]]; then
    echo "$library: no TLS directory"
  else
    echo "$library: has a TLS directory (address 0x$address, size 0x$size): build it without the C runtime"
    failed=1
  fi
done
exit "$failed"
