#!/usr/bin/env bash
# Builds both programs for release and writes dist/:
#   comwedge.exe                  the Windows program, stripped (one file)
#   comwedge_<version>_<arch>.deb the Debian package of the Linux program
#   SHA256SUMS                    the checksums of both
# The package is checked as the test command checks it (contents, lintian)
# before it is put there.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)

# Windows: the same build the test command makes and tests.
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release
cmake --build build/win -j "$jobs" --target comwedge

# Linux: only the program and what is installed with it (CPack would
# otherwise build every target of the folder before it installs), with
# Debian's usual hardening: checked libc calls, stack protector, a
# read-only relocation table resolved at start.
cmake -S . -B build/release-linux -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now"
cmake --build build/release-linux -j "$jobs" --target comwedge

rm -rf dist build/release-linux/deb
mkdir -p dist
x86_64-w64-mingw32-strip -o dist/comwedge.exe build/win/app/comwedge.exe
(cd build/release-linux && cpack -B "$PWD/deb")
deb=$(ls build/release-linux/deb/comwedge_*.deb)
tests/package/check_package.sh contents "$deb" tests/package/contents.txt
tests/package/check_package.sh lintian "$deb"
cp "$deb" dist/
(cd dist && sha256sum comwedge.exe "$(basename "$deb")" >SHA256SUMS)
echo "dist/:"
ls -l dist
cat dist/SHA256SUMS
