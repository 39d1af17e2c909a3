#!/usr/bin/env bash
# Builds the Linux program and the Windows .exe, then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

jobs=$(nproc)
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release
cmake --build build/win -j "$jobs"
cmake --build build/win -j "$jobs" --target windows_test_programs

cmake -S . -B build/linux -G Ninja -DCOMWEDGE_WINDOWS_BUILD="$PWD/build/win"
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
