# A second copy of the Linux program whose COM ports are looked up in
# `folder` instead of SERIAL_DEVICE_DIR. The program reads no command line or
# environment of its own, so the end-to-end tests and the demo fix the
# folder of their pseudo-terminals when the build is configured; the
# product program (app/) is built as it is.
#
# Only serial/posix/device_path.cpp reads the folder. Its copy here is an
# object file, which the linker always takes; the same file in the
# serial_posix archive is then never pulled in, as nothing is left for it to
# define.
function(comwedge_add_program_for_port_folder target folder)
  add_library(${target}_device_path OBJECT ${PROJECT_SOURCE_DIR}/serial/posix/device_path.cpp)
  target_compile_definitions(${target}_device_path PRIVATE
    COMWEDGE_SERIAL_DEVICE_DIR="${folder}")
  target_link_libraries(${target}_device_path PRIVATE serial_core)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/app/main.cpp)
  target_link_libraries(${target} PRIVATE
    ${target}_device_path umain lcl_gtk keyboard_x11 serial_posix)
endfunction()
