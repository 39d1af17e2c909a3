#!/usr/bin/env bash
# Cold starts of the Windows program under Wine: each start has a wineserver
# of its own (the previous one is ended first), and every few starts the
# prefix is made afresh. A start counts when the program's window appears;
# it fails when the program ends first, shows an error box instead, or shows
# nothing within a minute. Started by the test driver instead (see
# STARTUP_DRIVER), a start counts when the driver's case passes. Prints the
# counts, the load average over the run and what each failed start wrote.
# Everything runs in a private prefix and on a private Xvfb, both removed at
# the end; COM1..COM16 all map to nothing, so no COM name reaches a real
# device.
#
# usage: startups.sh <comwedge.exe> [starts] [starts per prefix]
#   STARTUP_WINEDEBUG  Wine's debug channels for the program (default: its
#                      errors only); the log of a failed start is printed.
#   STARTUP_DRIVER     the test driver (wedge_driver.exe): the program is
#                      started by its "noport" case, as the Wine tests start
#                      it; the case finds the window and every control by
#                      its text, waits for the port scan and closes it.
#   STARTUP_LOGS       a folder where the whole log of each failed start is
#                      kept (start-<n>.log) along with a picture of the
#                      screen (start-<n>.png).
#   STARTUP_LOAD_BUILD a configured CMake build folder: while the starts run,
#                      it is cleaned and built again and again with two jobs,
#                      the load of a developer's machine in the middle of a
#                      build. The number of builds finished is printed.
set -euo pipefail
exe=$(realpath "$1")
starts=${2:-100}
per_prefix=${3:-10}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/comwedge-bench-startups-XXXXXX)
source "$root/tests/wine/wine_env.sh"
wine_environment "$work/prefix"
title='Режим клавиатуры COM сканера'
caption=$(basename "$exe" .exe)

pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  # The load's builds are a process group of their own.
  [[ -n ${load_pid:-} ]] && { kill -- "-$load_pid" 2>/dev/null || true; }
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

write_ports_reg "$work/ports.reg"
start_private_xvfb 1024x768x24

fresh_prefix() {
  wineserver -k 2>/dev/null || true
  bash "$root/tests/wine/make_prefix.sh" "$WINEPREFIX" >/dev/null
  load_ports_reg "$work/ports.reg"
}

# Prints "window" or "driver <its exit code>" for one start by the driver.
one_driven_start() {
  local log=$1 code=0
  rm -f "$work/screen.png"
  WINEDEBUG=${STARTUP_WINEDEBUG:-err+all,fixme-all} timeout 180 \
    wine "$STARTUP_DRIVER" noport "Z:${exe//\//\\}" >"$log" 2>&1 &
  local driver=$!
  # With logs kept, the screen while the case runs: a failed case leaves it
  # showing what went wrong until the driver gives up.
  while [[ -n ${STARTUP_LOGS:-} ]] && kill -0 "$driver" 2>/dev/null; do
    import -window root "$work/screen.png.part" 2>/dev/null && mv "$work/screen.png.part" "$work/screen.png"
    sleep 3
  done
  wait "$driver" || code=$?
  if ((code == 0)); then echo window; else echo "driver $code"; fi
  wineserver -k 2>/dev/null || true
}

# Prints "window", "exited <code>", "box" or "nothing" for one cold start.
one_start() {
  local log=$1 program deadline
  wineserver -k 2>/dev/null || true
  wineserver -w
  if [[ -n ${STARTUP_DRIVER:-} ]]; then
    one_driven_start "$log"
    return
  fi
  WINEDEBUG=${STARTUP_WINEDEBUG:-err+all,fixme-all} wine "$exe" >"$log" 2>&1 &
  program=$!
  deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    if xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; then
      echo window
      break
    fi
    if xdotool search --onlyvisible --name "^$caption\$" >/dev/null 2>&1; then
      echo box
      break
    fi
    if ! kill -0 "$program" 2>/dev/null; then
      local code=0
      wait "$program" || code=$?
      echo "exited $code"
      return
    fi
    sleep 0.1
  done
  ((SECONDS < deadline)) || echo nothing
  wineserver -k 2>/dev/null || true
  wait "$program" 2>/dev/null || true
}

# Builds in a loop until the starts are over; each finished build is one
# line in $work/builds.
start_load() {
  local build=$1
  set -m
  (
    while :; do
      cmake --build "$build" --target clean >/dev/null 2>&1
      cmake --build "$build" -j 2 >/dev/null 2>&1 && echo built >>"$work/builds"
    done
  ) &
  load_pid=$!
  set +m
}
if [[ -n ${STARTUP_LOAD_BUILD:-} ]]; then
  start_load "$STARTUP_LOAD_BUILD"
  sleep 20  # the compilers at work before the first start
fi

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
load_sum=0
windows=0 failures=0
declare -A kinds=()
for ((i = 1; i <= starts; i++)); do
  if (((i - 1) % per_prefix == 0)); then fresh_prefix; fi
  load_now=$(cut -d' ' -f1 /proc/loadavg)
  load_sum=$(awk -v a="$load_sum" -v b="$load_now" 'BEGIN { print a + b }')
  outcome=$(one_start "$work/start.log")
  [[ -t 2 ]] && echo "start $i: $outcome" >&2
  if [[ $outcome == window ]]; then
    windows=$((windows + 1))
  else
    failures=$((failures + 1))
    kinds[$outcome]=$((${kinds[$outcome]:-0} + 1))
    echo "start $i failed ($outcome, load $load_now):"
    sed 's/^/    /' "$work/start.log" | tail -40
    if [[ -n ${STARTUP_LOGS:-} ]]; then
      mkdir -p "$STARTUP_LOGS"
      cp "$work/start.log" "$STARTUP_LOGS/start-$i.log"
      [[ -f $work/screen.png ]] && cp "$work/screen.png" "$STARTUP_LOGS/start-$i.png"
    fi
  fi
done
wineserver -k 2>/dev/null || true
if [[ -n ${load_pid:-} ]]; then
  kill -- "-$load_pid" 2>/dev/null || true
  load_pid=
fi

echo "Cold starts of the Windows program under Wine"
echo "  starts: $starts (a fresh prefix every $per_prefix), screen 1024 x 768"
[[ -n ${STARTUP_DRIVER:-} ]] && echo "  started by: $(basename "$STARTUP_DRIVER") noport"
if [[ -n ${STARTUP_LOAD_BUILD:-} ]]; then
  echo "  load: $(basename "$STARTUP_LOAD_BUILD") rebuilt in a loop with 2 jobs," \
    "$(wc -l <"$work/builds" 2>/dev/null || echo 0) builds finished"
fi
echo "  window shown: $windows"
echo "  failed: $failures"
for kind in "${!kinds[@]}"; do echo "    $kind: ${kinds[$kind]}"; done
echo "  load average at start: $load_start; at end: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v s="$load_sum" -v n="$starts" 'BEGIN { printf "  mean 1-minute load at each start: %.1f\n", s / n }'
((failures == 0))
