#!/usr/bin/env bash
# tools/check-deb.sh SUITE [DEB]
#
# The released Debian package on another release: in a fresh, minimal root
# of SUITE (trixie = Debian 13, bookworm = Debian 12; ../shared/fresh-debian.sh
# makes it), `apt install ./DEB` must install it with its dependencies, and
# the program it put in /usr/bin must run the demonstration (the test
# command's installed-package check, on the installed file). DEB defaults to
# the package in dist/ (tools/release.sh). Needs root. Too long for the test
# command (the root installs the whole test tool chain to build the
# demonstration's driver), so it is run by hand before a release.
set -euo pipefail
cd "$(dirname "$0")/.."
suite=${1:?usage: tools/check-deb.sh bookworm|trixie [DEB]}
deb=$(realpath "${2:-$(ls dist/comwedge_*.deb)}")
fresh=../shared/fresh-debian.sh
[[ -x $fresh || -f $fresh ]] || { echo "no $fresh" >&2; exit 2; }
# The root shares this machine's process table, and the command's parent is
# fresh-debian.sh itself, outside the root: the package is taken, as it is,
# from this machine's file system through that process's /proc/PID/root.
exec bash "$fresh" "$suite" "
  set -e
  cp /proc/\$PPID/root$deb /tmp/
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends /tmp/$(basename "$deb")
  dpkg -s comwedge | sed -n 's/^\(Version\|Depends\):/&/p'
  bash tools/install-deps.sh >/tmp/install-deps.log 2>&1 || { tail -20 /tmp/install-deps.log; exit 1; }
  cmake -S . -B build/deb -G Ninja -DCOMWEDGE_PACKAGE_DEMO_PROGRAM=/usr/bin/comwedge >/dev/null
  cmake --build build/deb -j \$(nproc) --target package_demo_run device_folder_preload
  sh tests/package/check_package.sh demo build/deb/tests/package/package_demo_run \
    build/deb/tests/package/libdevice_folder_preload.so build/deb/tests/package
"
