#!/usr/bin/env bash
# Sets up, builds and starts Quendra (Release build in build/release).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDRA_BENCH=OFF
exec "$top/build/release/src/quendra" "$@"
