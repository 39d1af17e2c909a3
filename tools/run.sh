#!/usr/bin/env bash
# Builds the Linux program and starts it on this machine's display.
#
# With no display (DISPLAY unset, or no X server answering there) it runs a
# short demonstration on a virtual display (Xvfb) instead: a
# pseudo-terminal stands in for a scanner on COM1, a small text window takes
# the keyboard focus, the program's window is given a prefix and a postfix
# and its port opened with mouse and keyboard, three scans are sent, and the
# text typed into the text window is printed, with the place of a picture
# of the program's window. Everything it started is ended again.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --program
# A build of its own, without the tests: nothing a test needs can stop it.
source tools/builds.sh
build=build/run
configure_linux_program "$build"
jobs=$(nproc)

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
  cmake --build "$build" -j "$jobs" --target comwedge
  exec "$build/app/comwedge"
fi

echo "No X display here (DISPLAY='${DISPLAY:-}'): running the demonstration on a virtual display."
cmake --build "$build" -j "$jobs" --target comwedge_demo_run
# The demonstration bounds each of its waits; this only guards against a hang.
exec timeout --kill-after=10 180 "$build/tools/demo/comwedge_demo_run"
