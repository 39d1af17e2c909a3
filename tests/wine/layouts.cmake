# Scans typed with keyboard layouts that Wine takes from the X keymap, one
# Wine run per keymap (see tests/win/driver/layout_case.cpp). Included from
# CMakeLists.txt, whose variables it uses.
#
# name | X keymap (setxkbmap -layout) | driver arguments beyond the ports
set(layout_cases
  "de|de|"
  "fr|fr|"
  "ru|ru,us|"
  # The driver's thread asks for Russian while the X keymap is German.
  "otherlayout|de|driver_layout=00000419")
foreach(case IN LISTS layout_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 keymap)
  list(GET fields 2 extra)
  add_test(NAME wine.layout.${name}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/run_case.sh ${prefix}
            ${CMAKE_CURRENT_BINARY_DIR}/cases/layout-${name} $<TARGET_FILE:pty_modem_lines>
            "COM10:COM11" ${driver} layouts @${program} ports=COM10 partner=COM11 ${extra})
  set_tests_properties(wine.layout.${name} PROPERTIES
    LABELS wine ENVIRONMENT XKB_LAYOUT=${keymap}
    FIXTURES_REQUIRED wine_prefix RESOURCE_LOCK wine_prefix TIMEOUT 300)
endforeach()
