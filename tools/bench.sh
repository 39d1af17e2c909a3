#!/usr/bin/env bash
# Builds what the benchmarks measure and runs every benchmark under bench/,
# writing the figures, the latency chart and a description of this machine
# to bench/results/. Takes about an hour: 10 minutes the soak, half an hour
# the hundred cold starts under Wine.
#   SOAK_SECONDS=60 bash tools/bench.sh   # a shorter soak
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
command -v gnuplot >/dev/null || { apt-get install -y -qq --no-install-recommends gnuplot-nox; }

jobs=$(nproc)
results=bench/results
mkdir -p "$results"
linux=build/rel-bench
win=build/rel-win
win32=build/rel-win-i686
source tools/builds.sh
configure_linux_program "$linux" >/dev/null
cmake --build "$linux" -j "$jobs" --target comwedge comwedge_bench latency_bench throughput_bench \
  idle_bench flood_bench replug_bench soak_bench keyboard_bench discovery_bench serial_idle_bench \
  sway_bench kwin_bench pty_modem_lines
# Each Windows build of the test command, in a folder of the benchmarks' own
# (rel-win, rel-win-i686); the cold starts drive the 64-bit one.
for windows in "${windows_builds[@]}"; do
  configure_windows "build/rel-${windows%%:*}" "$windows" >/dev/null
  cmake --build "build/rel-${windows%%:*}" -j "$jobs" --target comwedge wedge_driver
done

program=$linux/bench/wedge/comwedge_bench
ports=$linux/bench/wedge/ports
logs=$linux/bench/logs
mkdir -p "$logs"
run() {  # name command...: prints the figures and keeps them in results/<name>.txt
  local name=$1
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$results/$name.txt"
}

{
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "commit: $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . ':!bench/results' || echo ' (with local changes)')"
  echo "system: $(. /etc/os-release && echo "$PRETTY_NAME"), kernel $(uname -r)"
  echo "cpu: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores available"
  echo "memory: $(free -m | awk '/^Mem:/ { print $2 " MiB" }')"
  echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "compilers: $(g++ --version | head -1); $(x86_64-w64-mingw32-g++ --version | head -1); $(i686-w64-mingw32-g++ --version | head -1)"
} >"$results/machine.txt"

run latency "$linux/bench/wedge/latency_bench" "$program" "$ports" "$logs"
cp "$logs/latency.csv" "$results/latency.csv"
gnuplot -e "csv='$results/latency.csv'; png='$results/latency.png'" bench/chart.gp
run throughput "$linux/bench/wedge/throughput_bench" "$program" "$ports" "$logs"
run idle-linux "$linux/bench/wedge/idle_bench" "$program" "$ports" "$logs" 30
run flood "$linux/bench/wedge/flood_bench" "$program" "$ports" "$logs"
run replug "$linux/bench/wedge/replug_bench" "$program" "$ports" "$logs" 20 30
run idle-wine bash bench/wine/idle_wine.sh "$win/app/comwedge.exe" \
  "$PWD/$linux/preload/\$LIB/pty_modem_lines.so" 30
STARTUP_DRIVER=$win/tests/win/wedge_driver.exe \
  run startups bash bench/wine/startups.sh "$win/app/comwedge.exe" 100 10
run keyboard "$linux/bench/keyboard/keyboard_bench"
run sway "$linux/bench/wayland/sway_bench" 100
run kwin "$linux/bench/wayland/kwin_bench" 100
run discovery "$linux/bench/discovery/discovery_bench"
run serial-idle "$linux/bench/serial/serial_idle_bench"

run footprint bash bench/footprint.sh "$linux/app/comwedge" "$win/app/comwedge.exe" "$win32/app/comwedge.exe"
run soak "$linux/bench/soak/soak_bench" "${SOAK_SECONDS:-600}"
echo "results in $results/"
