#!/usr/bin/env bash
# Builds the programs for release and writes dist/:
#   comwedge.exe                  the 32-bit Windows program, stripped (one
#                                 file; runs on every Windows from 7 on)
#   comwedge-x64.exe              the 64-bit Windows program, stripped
#   comwedge_<version>_<arch>.deb the Debian package of the Linux program
#   SHA256SUMS                    the checksums of all three
# The package is checked as the test command checks it (contents, lintian)
# before it is put there.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)

# Windows: the same builds the test command makes and tests.
source tools/builds.sh
for windows in "${windows_builds[@]}"; do
  dir=build/${windows%%:*}
  configure_windows "$dir" "$windows"
  cmake --build "$dir" -j "$jobs" --target comwedge
done

# Linux: only the program and what is installed with it (CPack would
# otherwise build every target of the folder before it installs), with
# Debian's usual hardening: checked libc calls, stack protector, a
# read-only relocation table resolved at start.
configure_linux_program build/release-linux -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now"
cmake --build build/release-linux -j "$jobs" --target comwedge

rm -rf dist build/release-linux/deb
mkdir -p dist
i686-w64-mingw32-strip -o dist/comwedge.exe build/win-i686/app/comwedge.exe
x86_64-w64-mingw32-strip -o dist/comwedge-x64.exe build/win/app/comwedge.exe
(cd build/release-linux && cpack -B "$PWD/deb")
deb=$(ls build/release-linux/deb/comwedge_*.deb)
tests/package/check_package.sh contents "$deb" tests/package/contents.txt
tests/package/check_package.sh lintian "$deb"
cp "$deb" dist/
(cd dist && sha256sum comwedge.exe comwedge-x64.exe "$(basename "$deb")" >SHA256SUMS)
echo "dist/:"
ls -l dist
cat dist/SHA256SUMS
