#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer,
# warnings as errors) and runs every test. Starts the MariaDB server the
# database tests use on 127.0.0.1 in a temporary folder and stops it again.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/test"

"$top/scripts/install-deps.sh"
# The "ci" preset of CMakePresets.json: Debug, QUENDRA_SANITIZE=ON,
# QUENDRA_WERROR=ON, everything (tests and benchmarks) into build/test.
# Line tables only (-g1): the sanitizers' reports keep file and line, and
# the build of a fresh clone is a fifth faster than with full debug
# information. No ccache: this build is made once on a clean machine, where
# every lookup misses and only costs time; `dev` uses it.
cd "$top"
cmake --preset ci
cmake --build --preset ci -j "$(nproc)"

mysql_dir=$(mktemp -d /tmp/quendra-mariadb.XXXXXX)
cleanup() { "$top/scripts/mariadb-test-server.sh" stop "$mysql_dir" || true; rm -rf "$mysql_dir"; }
trap cleanup EXIT
"$top/scripts/mariadb-test-server.sh" start "$mysql_dir"
# shellcheck disable=SC1091
source "$mysql_dir/env"
# The server runs: a MariaDB test program that skipped all its tests fails.
export QUENDRA_TEST_SERVER_STARTED=1

export QT_QPA_PLATFORM=offscreen
# intercept_tls_get_addr=0: LeakSanitizer's own tracking of dynamic TLS reads a
# stale entry once the embedded Firebird engine has cancelled a statement of
# quendra-batch, and the leak check itself then dies with signal 11 at exit.
# Leaks are still checked; only that tracking is off.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/scripts/lsan.supp}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
