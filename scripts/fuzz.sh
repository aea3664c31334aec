#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
# Not part of the test command. Needs clang and libclang-rt-14-dev.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
dir="$top/build/fuzz"
command -v clang++ >/dev/null || { echo "clang++ fehlt (apt-get install clang libclang-rt-14-dev)" >&2; exit 1; }
CXX=clang++ cmake -G Ninja -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENDRA_FUZZ=ON -DQUENDRA_BENCH=OFF
targets=$(cd "$top/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
# shellcheck disable=SC2086
cmake --build "$dir" -j "$(nproc)" --target $targets
for t in $targets; do
  echo "== $t ($seconds s)"
  mkdir -p "$dir/corpus/$t"
  "$dir/fuzz/$t" -max_total_time="$seconds" -timeout=10 "$dir/corpus/$t"
done
