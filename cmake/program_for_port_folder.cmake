# A second copy of the Linux program whose COM ports are looked up in
# `folder` instead of SERIAL_DEVICE_DIR, and whose lock files are made there
# too instead of in SERIAL_LOCK_DIR. The program reads no command line or
# environment of its own, so the end-to-end tests and the demo fix the
# folder of their pseudo-terminals when the build is configured; the
# product program (app/) is built as it is.
#
# Only serial/posix/device_path.cpp and port_lock.cpp read the folders.
# Their copies here are object files, which the linker always takes; the
# same files in the serial_posix archive are then never pulled in, as
# nothing is left for them to define.
function(comwedge_add_program_for_port_folder target folder)
  add_library(${target}_device_path OBJECT ${PROJECT_SOURCE_DIR}/serial/posix/device_path.cpp)
  target_compile_definitions(${target}_device_path PRIVATE
    COMWEDGE_SERIAL_DEVICE_DIR="${folder}")
  target_link_libraries(${target}_device_path PRIVATE serial_core)
  add_library(${target}_port_lock OBJECT ${PROJECT_SOURCE_DIR}/serial/posix/port_lock.cpp)
  target_compile_definitions(${target}_port_lock PRIVATE COMWEDGE_SERIAL_LOCK_DIR="${folder}")
  target_link_libraries(${target}_port_lock PRIVATE serial_core)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/app/main.cpp)
  target_link_libraries(${target} PRIVATE
    ${target}_device_path ${target}_port_lock umain lcl_gtk keyboard_desktop serial_posix)
endfunction()
