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
ctest --test-dir build/linux --output-on-failure -j "$jobs"
