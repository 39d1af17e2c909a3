#!/usr/bin/env bash
# Runs one Wine case: maps COM names to pseudo-terminals, starts a private
# Xvfb and runs a Windows test program under Wine in the shared prefix.
#
# usage: run_case.sh <prefix> <work dir> <preload library> <ports> <exe> [args...]
#   <preload library>  LD_PRELOAD of every Wine process; a $LIB in it picks
#            the library of the process's word size.
#   <ports>  COM names to map, separated by spaces; "COM3:COM4" maps the two
#            ends of one null-modem pair, "COM2" one end whose partner stays
#            unmapped. Every other COM1..COM16 is mapped to nothing, so that
#            no COM name reaches a real device.
#   <exe>    the Windows program to run (a Linux path); the arguments follow.
#            Arguments of the form @path or key=@path are passed with the
#            path as a Windows path (Z:). A key=@file.bmp that the program
#            wrote is converted to file.png.
# XVFB_SCREEN in the environment (Xvfb's WIDTHxHEIGHTxDEPTH, default
# 1280x800x24) is the size of the case's screen.
# WINEARCH=win32 in the environment marks a case of the 32-bit prefix.
# XKB_LAYOUT in the environment (setxkbmap's -layout, e.g. "ru,us") is the X
# keymap that every Wine process of the case takes its keyboard layout from.
set -euo pipefail
prefix=$1 work=$2 preload=$3 ports=$4 exe=$5
shift 5
source "$(dirname "$0")/word_size.sh"
source "$(dirname "$0")/wine_env.sh"
if [[ ${WINEARCH:-} == win32 ]]; then skip_unless_32bit_runs; fi

wine_environment "$prefix"
export LD_PRELOAD=$preload

pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

wineserver -k 2>/dev/null || true
rm -rf "$work"
mkdir -p "$work/pty"

# Null-modem pairs of pseudo-terminals.
declare -A mapped=()
first_pair=() first_socat=
for pair in $ports; do
  a=${pair%%:*}
  b=${pair#*:}
  [[ $b == "$pair" ]] && b="$a-far"
  socat "pty,raw,echo=0,link=$work/pty/$a" "pty,raw,echo=0,link=$work/pty/$b" &
  pids+=($!)
  if [[ -z $first_socat ]]; then first_pair=("$a" "$b") first_socat=$!; fi
  mapped[$a]=$work/pty/$a
  [[ $b != "$a-far" ]] && mapped[$b]=$work/pty/$b
done
wait_for_links() {
  local link
  for link in "$@"; do
    for _ in $(seq 100); do [[ -e $link ]] && break; sleep 0.05; done
    [[ -e $link ]] || { echo "no pseudo-terminal at $link"; return 1; }
  done
}
wait_for_links "${mapped[@]}"

# The first pair's device can be pulled out and plugged back by the program
# under test, through files in the case's folder: "unplug" ends its socat
# (both masters close, the ttys hang up, the links go) and is answered with
# "unplugged"; "plug" starts a new pair on new pseudo-terminals under the
# same links, which the prefix's COM links lead to, and is answered with
# "plugged". For cases that look for leaks, "count" is answered with
# "counted": the descriptors that the program (comwedge.exe) and this
# prefix's wineserver hold (a handle of a device or file is backed by one of
# them) and the program's threads. Both processes are told by their
# WINEPREFIX, since other Wine prefixes may run beside this one.
in_this_prefix() {
  tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"
}
count_holdings() {
  local pid fds=0 threads=0
  for pid in $(pgrep -x comwedge.exe); do
    in_this_prefix "$pid" || continue
    fds=$((fds + $(ls "/proc/$pid/fd" | wc -l)))
    threads=$((threads + $(ls "/proc/$pid/task" | wc -l)))
  done
  for pid in $(pgrep -x wineserver); do
    in_this_prefix "$pid" && fds=$((fds + $(ls "/proc/$pid/fd" | wc -l)))
  done
  echo "$fds $threads"
}
replug_service() {
  local a=${first_pair[0]} b=${first_pair[1]}
  socat_pid=$first_socat
  # A pair started here is this subshell's own: it goes when the case ends.
  trap 'kill "$socat_pid" 2>/dev/null; exit 0' TERM
  while :; do
    if [[ -e $work/unplug ]]; then
      kill "$socat_pid" 2>/dev/null || true
      while kill -0 "$socat_pid" 2>/dev/null; do sleep 0.05; done
      rm -f "$work/pty/$a" "$work/pty/$b" "$work/unplug"
      touch "$work/unplugged"
    elif [[ -e $work/count ]]; then
      # The request goes before the answer comes: the next request may
      # follow the answer at once.
      rm -f "$work/count"
      count_holdings >"$work/counted.part"
      mv "$work/counted.part" "$work/counted"
    elif [[ -e $work/plug ]]; then
      socat "pty,raw,echo=0,link=$work/pty/$a" "pty,raw,echo=0,link=$work/pty/$b" &
      socat_pid=$!
      wait_for_links "$work/pty/$a" "$work/pty/$b"
      rm -f "$work/plug"
      touch "$work/plugged"
    fi
    sleep 0.05
  done
}
if [[ -n $first_socat ]]; then
  replug_service &
  pids+=($!)
fi

mappings=()
for com in "${!mapped[@]}"; do mappings+=("$com=${mapped[$com]}"); done
write_ports_reg "$work/ports.reg" "${mappings[@]}"

# A private X server, which keeps its keymap when its last client leaves.
start_private_xvfb "${XVFB_SCREEN:-1280x800x24}" "$work/xvfb.log"
if [[ -n ${XKB_LAYOUT:-} ]]; then
  setxkbmap -layout "$XKB_LAYOUT"
  setxkbmap -query | grep -qx "layout: *$XKB_LAYOUT" || { echo "keymap $XKB_LAYOUT not set"; exit 1; }
fi

load_ports_reg "$work/ports.reg"

arguments=()
for argument in "$@"; do
  if [[ $argument == *=@* ]]; then
    arguments+=("${argument%%=@*}=$(windows_path "${argument#*=@}")")
  elif [[ $argument == @* ]]; then
    arguments+=("$(windows_path "${argument#@}")")
  else
    arguments+=("$argument")
  fi
done
wine "$exe" "${arguments[@]}"

# Pictures the program wrote are kept as PNG too.
for argument in "$@"; do
  picture=${argument#*=@}
  if [[ $argument == *=@*.bmp && -f $picture ]] && command -v convert >/dev/null; then
    convert "$picture" "${picture%.bmp}.png"
  fi
done
