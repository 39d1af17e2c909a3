# Scans typed with keyboard layouts that Wine takes from the X keymap, one
# Wine run per keymap (see tests/win/driver/layout_case.cpp), and marking
# codes with their group separators on the layouts of the program's users
# (marking_code_case.cpp). Included from the function in CMakeLists.txt,
# whose case table it extends.
#
# name | X keymap (setxkbmap -layout) | driver arguments beyond the ports
set(layout_cases
  "de|de|"
  "fr|fr|"
  "ru|ru,us|"
  # The driver's thread asks for Russian while the X keymap is German.
  "otherlayout|de|driver_layout=00000419")
foreach(layout_case IN LISTS layout_cases)
  string(REPLACE "|" ";" fields "${layout_case}")
  list(GET fields 0 name)
  list(GET fields 1 keymap)
  list(GET fields 2 extra)
  list(APPEND cases
    "layout.${name}|COM10:COM11|${driver}|layouts @${program} ports=COM10 partner=COM11 ${extra}|XKB_LAYOUT=${keymap}")
endforeach()

# name | X keymap
set(marking_cases
  "us|us"
  "de|de"
  "ru|ru,us")
foreach(marking_case IN LISTS marking_cases)
  string(REPLACE "|" ";" fields "${marking_case}")
  list(GET fields 0 name)
  list(GET fields 1 keymap)
  list(APPEND cases
    "marking.${name}|COM10:COM11|${driver}|markingcode @${program} ports=COM10 partner=COM11|XKB_LAYOUT=${keymap}")
endforeach()
