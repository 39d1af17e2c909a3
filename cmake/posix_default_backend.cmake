# A library that provides serial::CreateBackend() for a Linux program: the
# POSIX backend with COM1..COM16 in `device_folder` and the lock files in
# `lock_folder`.
function(comwedge_add_posix_default_backend target device_folder lock_folder)
  set(COMWEDGE_DEVICE_FOLDER "${device_folder}")
  set(COMWEDGE_LOCK_FOLDER "${lock_folder}")
  configure_file(${PROJECT_SOURCE_DIR}/serial/posix/default_backend.cpp.in
    ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp @ONLY)
  add_library(${target} STATIC ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  target_link_libraries(${target} PUBLIC serial_posix)
endfunction()
