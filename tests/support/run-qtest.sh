#!/usr/bin/env bash
# Runs one QtTest program for CTest: passes its output and exit status on,
# and tells CTest when the program ran nothing.
#   run-qtest.sh [--mariadb] PROGRAM [ARGS...]
# A program whose every test function skipped (QtTest prints SKIP, and PASS
# only for initTestCase/cleanupTestCase) prints QUENDRA-TEST-SKIPPED, which
# the test's SKIP_REGULAR_EXPRESSION turns into "Skipped". With --mariadb
# (the program needs the MariaDB test server) such a run fails instead when
# QUENDRA_TEST_SERVER_STARTED is set: the server runs, so a skip is a fault.
set -uo pipefail
needs_server=0
if [ "${1:-}" = --mariadb ]; then
  needs_server=1
  shift
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
status=$?
cat "$out"
if [ "$status" -ne 0 ]; then
  exit "$status"
fi
passed=$(grep -E '^PASS +: ' "$out" | grep -cvE '::(initTestCase|cleanupTestCase)\(\)')
skipped=$(grep -cE '^SKIP +: ' "$out")
if [ "$passed" -eq 0 ] && [ "$skipped" -gt 0 ]; then
  if [ "$needs_server" -eq 1 ] && [ -n "${QUENDRA_TEST_SERVER_STARTED:-}" ]; then
    echo "FAIL: every test function skipped although the MariaDB test server was started"
    exit 1
  fi
  echo "QUENDRA-TEST-SKIPPED: every test function skipped"
fi
exit 0
