# Sourced by the test and release commands: the Windows builds, each as its
# folder under build/ and its toolchain file under cmake/. The 32-bit one is
# released as comwedge.exe, the 64-bit one as comwedge-x64.exe.
windows_builds=(win-i686:mingw-w64-i686 win:mingw-w64)
