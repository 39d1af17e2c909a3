# What the Wayland tests and benchmarks share: the headless sway and KWin,
# the user's keyboard on each, a reader of the clients' lines and the GTK
# entry; and for GNOME, the headless mutter, its keyboard, the accessibility
# reader of windows and the portal's consent dialog.
if(TARGET wayland_test_support)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3_LINES REQUIRED IMPORTED_TARGET gtk+-3.0)
add_executable(gtk_entry_lines ${CMAKE_CURRENT_LIST_DIR}/gtk_entry_lines.cpp)
target_link_libraries(gtk_entry_lines PRIVATE PkgConfig::GTK3_LINES)

add_library(wayland_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/sway_compositor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_kit.cpp ${CMAKE_CURRENT_LIST_DIR}/line_reader.cpp ${CMAKE_CURRENT_LIST_DIR}/user_keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kwin_compositor.cpp ${CMAKE_CURRENT_LIST_DIR}/portal_user.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_window.cpp ${CMAKE_CURRENT_LIST_DIR}/program_at_port.cpp ${CMAKE_CURRENT_LIST_DIR}/bus_session.cpp)
target_link_libraries(wayland_test_support PUBLIC demo_session keyboard_wayland keyboard_portal)
# The desktop entry a KWin rig installs for the program it grants.
target_compile_definitions(wayland_test_support PRIVATE
  COMWEDGE_DESKTOP_ENTRY="${PROJECT_SOURCE_DIR}/packaging/comwedge.desktop.in")

pkg_check_modules(GNOME_TEST_DEPS REQUIRED IMPORTED_TARGET gio-2.0 atspi-2)
add_library(gnome_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/mutter_compositor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mutter_keyboard.cpp ${CMAKE_CURRENT_LIST_DIR}/accessible_desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/consent_dialog.cpp)
target_link_libraries(gnome_test_support PUBLIC wayland_test_support PkgConfig::GNOME_TEST_DEPS)

# GNOME Shell with its input sources and IBus: the shell, its tests'
# extension and private system bus, and a GTK 4 entry.
pkg_check_modules(GTK4_LINES REQUIRED IMPORTED_TARGET gtk4)
add_executable(gtk4_entry_lines ${CMAKE_CURRENT_LIST_DIR}/gtk4_entry_lines.cpp)
target_link_libraries(gtk4_entry_lines PRIVATE PkgConfig::GTK4_LINES)
add_library(gnome_shell_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/gnome_shell_compositor.cpp)
target_link_libraries(gnome_shell_test_support PUBLIC gnome_test_support)
target_compile_definitions(gnome_shell_test_support PRIVATE
  SYSTEM_BUS_CONFIG="${CMAKE_CURRENT_LIST_DIR}/system_bus.conf"
  GNOME_SHELL_RIG="${CMAKE_CURRENT_LIST_DIR}/gnome_shell_rig")
