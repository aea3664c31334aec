#!/usr/bin/env bash
# Sets up, builds and starts Quendra (Release build in build/release), with
# the demo database: created once in build/release/demo and offered as the
# first recently used profile file of the user who runs the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
# Builds only what it starts: the program and quendra-batch (the "release"
# preset of CMakePresets.json), not the tests and benchmarks.
cd "$top"
cmake --preset release
cmake --build --preset release

demo="$top/build/release/demo"
"$top/scripts/create-demo-db.sh" "$demo"

# The program ini lives beside the executable (its folder is writable here).
# A user without a recent list gets the demo profile as entry "&1".
ini="$top/build/release/src/quendra.ini"
section="LastINI_$(id -un)"
if ! { [ -f "$ini" ] && grep -qiF "[$section]" "$ini"; }; then
  if [ -s "$ini" ]; then printf '\r\n' >>"$ini"; fi
  printf '[%s]\r\n0=%s\r\n' "$section" "$demo/quendra-demo.ini" >>"$ini"
fi

exec "$top/build/release/src/quendra" "$@"
