#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# this machine lacks. Needs root; does nothing when everything is there.
# Debian 12 (bookworm) and 13 (trixie) are known; where a package's name
# differs, the release picks it.
#
#   tools/install-deps.sh            install what is missing
#   tools/install-deps.sh --program  only what the program and its
#                                    demonstration need (tools/run.sh), so
#                                    that no package of a test rig can stop it
#   tools/install-deps.sh --list     print the package names, one a line, and
#                                    install nothing (tests/deps checks the
#                                    build's needs against the lists)
set -euo pipefail
list=false program_only=false
for option in "$@"; do
  case $option in
  --list) list=true ;;
  --program) program_only=true ;;
  *)
    echo "usage: tools/install-deps.sh [--program] [--list]" >&2
    exit 2
    ;;
  esac
done
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

# The program itself: what `cmake -DBUILD_TESTING=OFF` and its build need
# (the README's "from the source" list is this one).
program_packages=(
  cmake ninja-build g++ pkg-config
  libgtk-3-dev libx11-dev libxtst-dev libxkbcommon-dev
  libwayland-dev plasma-wayland-protocols libglib2.0-dev libibus-1.0-dev
)
# tools/run.sh: the program, and the demonstration it shows where there is no
# display (a virtual X server with its keymap compiler; xdpyinfo asks whether
# a display answers; xwd and convert take the window's picture)
run_packages=("${program_packages[@]}" xvfb x11-xkb-utils x11-utils x11-apps imagemagick)
packages=(
  "${run_packages[@]}"
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-i686
  gcc-multilib
  libxkbfile-dev libgtest-dev python3
  xauth xdotool xterm socat procps
  wine wine64 clang
  dpkg-dev file lintian desktop-file-utils appstream
  wayland-protocols sway wtype
  dbus-user-session python3-gi
  kwin-wayland mutter
  xdg-desktop-portal xdg-desktop-portal-gnome xdg-desktop-portal-kde
  # the mutter tests read windows through the accessibility bus
  at-spi2-core libatspi2.0-dev
  # the GNOME Shell rig with its input method, settings store and a GTK 4
  # entry (gtk4.pc is in libgtk-4-dev)
  ibus gnome-shell dconf-gsettings-backend dconf-service gir1.2-gtk-4.0 libgtk-4-dev
)
case $release in
bookworm)
  # clang 14's sanitizer and libFuzzer runtimes; KWin 5's Qt 5 on Wayland
  packages+=(libclang-rt-14-dev qtwayland5)
  ;;
*)
  # trixie and later: the default clang's runtimes; KWin 6's Qt 6 on
  # Wayland; KWin 6 finds a program's desktop entry (and so grants its fake
  # input) only through Plasma's applications menu
  packages+=(libclang-rt-dev qt6-wayland plasma-workspace)
  ;;
esac
# The typing tests check Chromium too; where it cannot be installed they
# leave those cases out and say so.
optional_packages=(chromium)

# 32-bit Wine, for the 32-bit Windows program's tests, only where the kernel
# starts 32-bit programs: elsewhere its loader would be installed but could
# not start, and Debian's wine command would take it over the 64-bit one,
# leaving no Wine that works.
runs_32bit=false
if ! $program_only && bash "$(dirname "$0")/runs-32bit.sh"; then
  runs_32bit=true
  packages+=(wine32:i386)
fi

if $program_only; then
  packages=("${run_packages[@]}") optional_packages=()
fi
if $list; then
  printf '%s\n' "${packages[@]}" "${optional_packages[@]}"
  exit 0
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
if $runs_32bit; then
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
elif ! $program_only; then
  echo "this kernel does not start 32-bit programs: no 32-bit Wine (the 32-bit Wine cases will be skipped)"
  if installed wine32:i386; then
    echo "warning: wine32:i386 is installed but cannot start here, and the wine command picks it:" \
      "no Wine works until it is removed (apt-get remove wine32:i386)" >&2
  fi
fi
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
export DEBIAN_FRONTEND=noninteractive
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi
for p in "${optional_packages[@]}"; do
  installed "$p" && continue
  apt-get update -qq || true
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "$p" ||
    echo "$p could not be installed: the typing tests will leave out their cases that need it"
done
