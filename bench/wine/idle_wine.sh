#!/usr/bin/env bash
# The Windows program at rest under Wine: comwedge.exe with COM1 open on a
# pseudo-terminal and nothing arriving. Prints the CPU seconds its process
# and the prefix's wineserver used over the span, and its resident memory
# once started. Everything runs in a private prefix and on a private Xvfb,
# both removed at the end; COM1 maps to the pseudo-terminal, COM2..COM16 to
# nothing, so no COM name reaches a real device.
#
# usage: idle_wine.sh <comwedge.exe> <preload library> [seconds]
#   <preload library>  as the Wine tests build it (tests/wine/pty_preload.cmake);
#                      a $LIB in it picks the library of the word size
set -euo pipefail
exe=$(realpath "$1")
preload=$2
seconds=${3:-30}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/comwedge-bench-wine-XXXXXX)
source "$root/tests/wine/wine_env.sh"
wine_environment "$work/prefix"

pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

bash "$root/tests/wine/make_prefix.sh" "$WINEPREFIX" >/dev/null
# The Wine tests' preload library: pseudo-terminals answer the modem-line
# requests as a three-wire cable would, so the port opens without an error.
export LD_PRELOAD=$preload

socat "pty,raw,echo=0,link=$work/com1" "pty,raw,echo=0,link=$work/com1-far" &
pids+=($!)
for _ in $(seq 100); do [[ -e $work/com1 ]] && break; sleep 0.05; done
write_ports_reg "$work/ports.reg" "COM1=$work/com1"
start_private_xvfb 1280x800x24
load_ports_reg "$work/ports.reg"

wine "$exe" >"$work/program.log" 2>&1 &
program=$!
pids+=("$program")
window=$(timeout 60 xdotool search --sync --name 'Режим клавиатуры COM сканера' | head -1)
# The port scan probes 255 names; the list is filled at the next 600 ms poll.
sleep 5

cpu() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
tick=$(getconf CLK_TCK)
# For comparison: the same span with the window up and no port open.
closed_before=$(cpu "$program")
sleep "$seconds"
closed_after=$(cpu "$program")

# The window is Wine's own frame around a 641 x 118 client area: the
# client's corner is found from the frame's size, then "Открыть" (the
# middle of its designed place) is clicked.
eval "$(xdotool getwindowgeometry --shell "$window")"
border=$(((WIDTH - 641) / 2))
top=$((HEIGHT - 118 - border))
xdotool mousemove --window "$window" $((border + 441 + 51)) $((top + 2 + 19)) click 1

device=$(readlink -f "$work/com1")
held=no
for _ in $(seq 100); do
  if [[ -n $(find /proc/[0-9]*/fd -lname "$device" 2>/dev/null || true) ]]; then held=yes; break; fi
  sleep 0.1
done
if [[ $held != yes ]]; then
  find /proc/[0-9]*/fd -lname "/dev/pts/*" -printf '%p %l\n' 2>/dev/null >&2; echo "device $device" >&2
  import -window root /tmp/comwedge-bench-wine-failure.png 2>/dev/null || true
  echo "comwedge.exe did not open COM1 (screen: /tmp/comwedge-bench-wine-failure.png)" >&2
  exit 1
fi
sleep 2

# This prefix's wineserver (other prefixes may have theirs running).
server=
for pid in $(pgrep 'wineserver' || true); do
  if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
    server=$pid
  fi
done
resident=$(awk '/^VmRSS:/ { print $2 }' "/proc/$program/status")
program_before=$(cpu "$program")
server_before=$([[ -n $server ]] && cpu "$server" || echo 0)
sleep "$seconds"
program_after=$(cpu "$program")
server_after=$([[ -n $server ]] && cpu "$server" || echo 0)
echo "Windows program under Wine, nothing arriving"
awk -v a="$closed_before" -v b="$closed_after" -v s="$seconds" -v t="$tick" \
  'BEGIN { printf "  CPU over %d s, comwedge.exe, no port open: %.2f s\n", s, (b - a) / t }'
awk -v a="$program_before" -v b="$program_after" -v s="$seconds" -v t="$tick" \
  'BEGIN { printf "  CPU over %d s, comwedge.exe, COM1 open:    %.2f s\n", s, (b - a) / t }'
awk -v a="$server_before" -v b="$server_after" -v s="$seconds" -v t="$tick" \
  'BEGIN { printf "  CPU over %d s, wineserver, COM1 open:      %.2f s\n", s, (b - a) / t }'
echo "  resident memory after start (Wine process): $resident KiB"
