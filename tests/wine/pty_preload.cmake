# The library that every Wine process of the Wine tests and benchmarks
# preloads: COM devices on pseudo-terminals get the modem lines and the
# exclusive opening of a serial port (see pty_modem_lines.c). Wine runs
# 32-bit Windows programs in 32-bit processes, so there is one library per
# word size, in the folders that the dynamic loader's $LIB names; the
# LD_PRELOAD value is COMWEDGE_PTY_PRELOAD. Included by tests/wine and
# bench/wine; the targets are made once.
set(COMWEDGE_PTY_PRELOAD_ROOT ${CMAKE_BINARY_DIR}/preload)
set(COMWEDGE_PTY_PRELOAD "${COMWEDGE_PTY_PRELOAD_ROOT}/$LIB/pty_modem_lines.so")
if(TARGET pty_modem_lines)
  return()
endif()
execute_process(COMMAND ${CMAKE_C_COMPILER} -print-multiarch
                OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_C_COMPILER} -m32 -print-multiarch
                OUTPUT_VARIABLE multiarch_32 OUTPUT_STRIP_TRAILING_WHITESPACE)
add_library(pty_modem_lines MODULE ${CMAKE_CURRENT_LIST_DIR}/pty_modem_lines.c)
target_link_libraries(pty_modem_lines PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(pty_modem_lines PROPERTIES
  PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${COMWEDGE_PTY_PRELOAD_ROOT}/lib/${multiarch})
set(preload_32 ${COMWEDGE_PTY_PRELOAD_ROOT}/lib/${multiarch_32}/pty_modem_lines.so)
add_custom_command(OUTPUT ${preload_32}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${COMWEDGE_PTY_PRELOAD_ROOT}/lib/${multiarch_32}
  COMMAND ${CMAKE_C_COMPILER} -m32 -O2 -Wall -Wextra -shared -fPIC
          -o ${preload_32} ${CMAKE_CURRENT_LIST_DIR}/pty_modem_lines.c -ldl
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pty_modem_lines.c
  COMMENT "Building the 32-bit pty_modem_lines.so"
  VERBATIM)
add_custom_target(pty_modem_lines_32 DEPENDS ${preload_32})
