# Cross-compile for 32-bit Windows (i686) with Debian's MinGW-w64: the
# program that runs on every Windows from 7 on, 32- and 64-bit.
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-toolchain.cmake)
