#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# this machine lacks. Needs root; does nothing when everything is there.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-i686
  gcc-multilib
  libgtk-3-dev libx11-dev libxtst-dev libxkbfile-dev libgtest-dev
  xvfb xauth xdotool x11-xkb-utils x11-utils x11-apps xterm imagemagick socat procps
  libxkbcommon-dev
  wine wine64 clang libclang-rt-14-dev
  dpkg-dev file lintian desktop-file-utils appstream
  libwayland-dev wayland-protocols sway wtype
  libglib2.0-dev dbus-user-session python3-gi
  kwin-wayland qtwayland5 mutter plasma-wayland-protocols
  xdg-desktop-portal xdg-desktop-portal-gnome xdg-desktop-portal-kde
  # the mutter tests read windows through the accessibility bus
  at-spi2-core libatspi2.0-dev
  # GNOME Shell's route: its IBus engine at build time; the GNOME Shell rig
  # with its input method, settings store and a GTK 4 entry
  libibus-1.0-dev ibus gnome-shell dconf-gsettings-backend dconf-service gir1.2-gtk-4.0
)
# 32-bit Wine, for the 32-bit Windows program's tests, only where the kernel
# starts 32-bit programs: elsewhere its loader would be installed but could
# not start, and Debian's wine command would take it over the 64-bit one,
# leaving no Wine that works.
if bash "$(dirname "$0")/runs-32bit.sh"; then
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  packages+=(wine32:i386)
else
  echo "this kernel does not start 32-bit programs: no 32-bit Wine (the 32-bit Wine cases will be skipped)"
  if dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
    echo "warning: wine32:i386 is installed but cannot start here, and the wine command picks it:" \
      "no Wine works until it is removed (apt-get remove wine32:i386)" >&2
  fi
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi
# The typing tests check Chromium too; where it cannot be installed they
# leave those cases out and say so.
if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed"; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y -qq --no-install-recommends chromium ||
    echo "chromium could not be installed: the typing tests will leave out their Chromium cases"
fi
