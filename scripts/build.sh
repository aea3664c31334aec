#!/usr/bin/env bash
# Configures and builds Quendra. Usage: scripts/build.sh BUILD_DIR [extra cmake args]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?Build-Verzeichnis fehlt}
shift
cmake -G Ninja -S "$top" -B "$dir" "$@"
cmake --build "$dir" -j "$(nproc)"
