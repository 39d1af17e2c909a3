# Sourced by the test, release and benchmark commands: how each build is
# configured, in one place. Run from the repository's root.

# The Windows builds, each as its folder name and its toolchain file under
# cmake/. The 32-bit one is released as comwedge.exe, the 64-bit one as
# comwedge-x64.exe.
windows_builds=(win-i686:mingw-w64-i686 win:mingw-w64)

# configure_windows DIR BUILD [cmake options...]: BUILD is one entry of
# windows_builds.
configure_windows() {
  local dir=$1 build=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/${build#*:}.cmake" \
    -DCMAKE_BUILD_TYPE=Release "$@"
}

# configure_linux_program DIR [cmake options...]: the Linux program alone,
# optimised, without the tests.
configure_linux_program() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@"
}
