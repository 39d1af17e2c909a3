#!/usr/bin/env bash
# Builds the Linux program and both Windows programs (32- and 64-bit), then
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

jobs=$(nproc)
# build/win-i686: the 32-bit program (every Wine case); build/win: the
# 64-bit one (the end-to-end, layout, marking-code, replug, small-screen and
# close-under-stream cases; every case where the kernel cannot start 32-bit
# programs, and the 32-bit cases are skipped).
source tools/builds.sh
for windows in "${windows_builds[@]}"; do
  dir=build/${windows%%:*}
  configure_windows "$dir" "$windows"
  cmake --build "$dir" -j "$jobs"
  cmake --build "$dir" -j "$jobs" --target windows_test_programs
done

cmake -S . -B build/linux -G Ninja -DCOMWEDGE_WINDOWS_BUILD="$PWD/build/win" \
  -DCOMWEDGE_WINDOWS_BUILD_I686="$PWD/build/win-i686"
cmake --build build/linux -j "$jobs"
ctest --test-dir build/linux --output-on-failure -j "$jobs" -LE wine
ctest --test-dir build/linux --output-on-failure -j "$jobs" -L wine

# The unit and serial tests again, built with AddressSanitizer plus
# UndefinedBehaviorSanitizer and then with ThreadSanitizer; any report fails
# the test that raised it. Then each fuzz target for a short while over its
# seed corpus (fuzz/), built with clang and libFuzzer.
sanitized_tests=(lcl_tests keyboard_tests serial_tests serial_modem_tests umain_tests denied_tests reliability_tests)
for sanitizer in address thread; do
  dir=build/rel-$sanitizer
  cmake -S . -B "$dir" -G Ninja -DCOMWEDGE_SANITIZE="$sanitizer" -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$dir" -j "$jobs" --target "${sanitized_tests[@]}"
  echo "== tests under sanitizer: $sanitizer"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" -L 'unit|serial'
done
cmake -S fuzz -B build/rel-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/rel-fuzz -j "$jobs"
echo "== fuzz targets"
ctest --test-dir build/rel-fuzz --output-on-failure -j "$jobs"
