#!/bin/sh
# check.sh SOURCE_DIR LIST_FILE [--program] CMAKE_CACHE...
# Writes install-deps's list (the --program one with --program) to LIST_FILE
# and checks the build's needs against it.
set -eu
source_dir=$1 list_file=$2
shift 2
scope=
if [ "${1:-}" = --program ]; then
  scope=--program
  shift
fi
bash "$source_dir/tools/install-deps.sh" $scope --list >"$list_file"
exec python3 "$source_dir/tests/deps/check_install_deps.py" $scope "$source_dir" "$list_file" "$@"
