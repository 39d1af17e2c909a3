# A second copy of the Linux program whose COM ports are looked up in
# `folder` instead of SERIAL_DEVICE_DIR, and whose lock files are made there
# too instead of in SERIAL_LOCK_DIR. The program reads no command line or
# environment of its own, so the end-to-end tests and the demo fix the
# folder of their pseudo-terminals when the build is configured; the
# product program (app/) is built as it is, with serial_posix_default.
include(${CMAKE_CURRENT_LIST_DIR}/posix_default_backend.cmake)

function(comwedge_add_program_for_port_folder target folder)
  comwedge_add_posix_default_backend(${target}_backend "${folder}" "${folder}")
  add_executable(${target} ${PROJECT_SOURCE_DIR}/app/main.cpp)
  target_link_libraries(${target} PRIVATE umain lcl_gtk keyboard_desktop ${target}_backend)
endfunction()
