#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# this machine lacks. Needs root; does nothing when everything is there.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  libgtk-3-dev libx11-dev libxtst-dev libxkbfile-dev libgtest-dev
  xvfb xauth xdotool x11-xkb-utils x11-utils x11-apps xterm imagemagick socat procps
  libxkbcommon-dev
  wine wine64 clang libclang-rt-14-dev
  dpkg-dev file lintian desktop-file-utils appstream
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The typing tests check Chromium too; where it cannot be installed they
# leave those cases out and say so.
if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed"; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y -qq --no-install-recommends chromium ||
    echo "chromium could not be installed: the typing tests will leave out their Chromium cases"
fi
