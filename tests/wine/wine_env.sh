# Sourced by the Wine tests (run_case.sh) and the Wine benchmarks
# (bench/wine/): a private prefix's environment, the registry file that maps
# its COM names, and a private Xvfb. start_private_xvfb needs $work and the
# pids array of the script that sources it.

# wine_environment <prefix>: every Wine process started from here on runs in
# the prefix, quietly, without Mono, Gecko or menu entries.
wine_environment() {
  export WINEPREFIX=$1 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
}

# windows_path <path>: the Linux path as Wine's Z: drive sees it.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# write_ports_reg <file> [COMn=device ...]: each COM name given maps to its
# device, every other COM1..COM16 to nothing, so that no COM name reaches a
# real device; windows carry no frame of the (absent) window manager.
write_ports_reg() {
  local file=$1 mapping n
  shift
  local -A devices=()
  for mapping in "$@"; do devices[${mapping%%=*}]=${mapping#*=}; done
  {
    printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n'
    for n in $(seq 1 16); do printf '"COM%d"="%s"\n' "$n" "${devices[COM$n]:-}"; done
    printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"Decorated"="N"\n'
  } >"$file"
}

# load_ports_reg <file>: puts the file into the prefix. Wine reads the port
# mapping when it starts up, so the prefix's wineserver is ended after it.
load_ports_reg() {
  wine regedit /S "$(windows_path "$1")"
  wineserver -k
  wineserver -w
}

# start_private_xvfb <WIDTHxHEIGHTxDEPTH> [log]: starts Xvfb on a free display
# (which it names through a pipe) and exports DISPLAY for it. The server must
# not reset when its last client leaves: a Wine process that connects while
# it resets cannot open the display, runs without a graphics driver, and the
# program's first window is refused.
start_private_xvfb() {
  local display_number
  mkfifo "$work/display"
  exec 3<>"$work/display"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset >"${2:-/dev/null}" 2>&1 &
  pids+=($!)
  read -r -t 30 -u 3 display_number
  export DISPLAY=:$display_number
}
