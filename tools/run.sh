#!/usr/bin/env bash
# Builds the Linux program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build/linux -G Ninja
cmake --build build/linux -j "$(nproc)" --target comwedge
exec build/linux/app/comwedge
