#!/bin/sh
# Checks of the Debian package, one step per call (tests/package/CMakeLists.txt):
#   build    BUILD_DIR OUT_DIR DEB   cpack in BUILD_DIR; DEB must be its file
#   unpack   DEB ROOT                dpkg -x into a fresh scratch root
#   contents DEB EXPECTED            the package's file list, modes and owners
#   lintian  DEB                     no error or warning
#   desktop  ROOT                    desktop-file-validate: no error or warning
#   metainfo ROOT                    appstreamcli: the metainfo file and the tree
#   demo     DEMO PRELOAD OUT_DIR    the unpacked program runs the demo on Xvfb
set -eu
step=$1
shift

case $step in
build)
  build=$1 out=$2 deb=$3
  rm -rf "$out"
  cpack --config "$build/CPackConfig.cmake" -B "$out"
  test -f "$deb" || { echo "no package $deb"; ls "$out"; exit 1; }
  dpkg-deb --info "$deb"
  ;;
unpack)
  deb=$1 root=$2
  rm -rf "$root"
  mkdir -p "$root"
  dpkg -x "$deb" "$root"
  ;;
contents)
  deb=$1 expected=$2
  # Mode, owner and path of every entry; sizes and times change with each build.
  actual=$(mktemp)
  trap 'rm -f "$actual"' EXIT
  dpkg-deb --contents "$deb" | awk '{ print $1, $2, $6 }' >"$actual"
  diff -u "$expected" "$actual"
  echo "contents as expected: $expected"
  ;;
lintian)
  deb=$1
  # Every tag is shown, down to pedantic ones; errors and warnings fail.
  lintian --info --display-info --pedantic --fail-on error,warning "$deb"
  ;;
desktop)
  root=$1
  entry=$root/usr/share/applications/comwedge.desktop
  out=$(desktop-file-validate "$entry" 2>&1) || { echo "$out"; exit 1; }
  echo "$out"
  if printf '%s\n' "$out" | grep -E 'error:|warning:'; then exit 1; fi
  echo "desktop-file-validate: $entry is clean"
  ;;
metainfo)
  root=$1
  appstreamcli validate --no-net --pedantic --explain "$root"/usr/share/metainfo/*.metainfo.xml
  appstreamcli validate-tree --no-net --pedantic "$root"
  ;;
demo)
  demo=$1 preload=$2 out=$3
  # The program must never run without the preload: it would open /dev.
  loaded=$(LD_PRELOAD=$preload /bin/true 2>&1)
  if [ -n "$loaded" ]; then
    echo "the preload does not load: $loaded"
    exit 1
  fi
  rm -f "$out/comwedge.log" "$out/comwedge-window.png"
  timeout --kill-after=10 180 "$demo"
  test -s "$out/comwedge-window.png"
  ;;
*)
  echo "unknown step $step" >&2
  exit 2
  ;;
esac
