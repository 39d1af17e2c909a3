# Sourced by the Wine benchmarks: the registry file that maps every COM name
# of a private prefix, and a private Xvfb. Both need $work and the pids array
# of the script that sources them.

# write_ports_reg <file> [COM1 device]: COM1 maps to the device when one is
# given, every other COM1..COM16 to nothing, so no COM name reaches a real
# device; windows carry no frame of the (absent) window manager.
write_ports_reg() {
  local file=$1 com1=${2:-} n
  {
    printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n'
    printf '"COM1"="%s"\n' "$com1"
    for n in $(seq 2 16); do printf '"COM%d"=""\n' "$n"; done
    printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"Decorated"="N"\n'
  } >"$file"
}

# start_private_xvfb <WIDTHxHEIGHTxDEPTH>: starts Xvfb on a free display and
# exports DISPLAY for it. The server must not reset when its last client
# leaves (after each start's Wine processes are ended, after each look for a
# window): a Wine process that connects while it resets cannot open the
# display, runs without a graphics driver, and the program's first window is
# refused.
start_private_xvfb() {
  local display_number
  mkfifo "$work/display"
  exec 3<>"$work/display"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset >/dev/null 2>&1 &
  pids+=($!)
  read -r -t 30 -u 3 display_number
  export DISPLAY=:$display_number
}
