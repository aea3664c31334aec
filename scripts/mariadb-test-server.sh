#!/usr/bin/env bash
# Starts or stops a private MariaDB server for the tests on 127.0.0.1.
#   scripts/mariadb-test-server.sh start DIR   creates DIR/data, starts the
#       server, creates the test user and writes DIR/env with the variables
#       QUENDRA_TEST_MYSQL_HOST, _PORT, _USER, _PASSWORD, _DATABASE.
#   scripts/mariadb-test-server.sh stop DIR
set -euo pipefail
action=${1:?start oder stop}
dir=${2:?Verzeichnis fehlt}
sock="$dir/mysqld.sock"

case "$action" in
start)
  mkdir -p "$dir/data"
  user_opt=()
  if [ "$(id -u)" -eq 0 ]; then user_opt=(--user=root); fi
  mariadb-install-db --no-defaults --datadir="$dir/data" "${user_opt[@]}" \
    --auth-root-authentication-method=socket --skip-test-db >"$dir/install.log" 2>&1
  # A port nobody listens on, so that a server of the machine is never touched.
  port=$((20000 + RANDOM % 20000))
  while (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((20000 + RANDOM % 20000)); done
  mariadbd --no-defaults --datadir="$dir/data" "${user_opt[@]}" --socket="$sock" \
    --port="$port" --bind-address=127.0.0.1 --skip-name-resolve \
    --pid-file="$dir/mysqld.pid" --log-error="$dir/error.log" \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci &
  for _ in $(seq 1 300); do
    if mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null
  password="quendra-test"
  mariadb --no-defaults --socket="$sock" -uroot <<SQL
CREATE DATABASE quendra_test CHARACTER SET utf8mb4;
CREATE USER 'quendra'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'quendra'@'127.0.0.1';
FLUSH PRIVILEGES;
SQL
  cat >"$dir/env" <<ENV
export QUENDRA_TEST_MYSQL_HOST=127.0.0.1
export QUENDRA_TEST_MYSQL_PORT=$port
export QUENDRA_TEST_MYSQL_USER=quendra
export QUENDRA_TEST_MYSQL_PASSWORD=$password
export QUENDRA_TEST_MYSQL_DATABASE=quendra_test
ENV
  echo "MariaDB-Testserver läuft auf 127.0.0.1:$port"
  ;;
stop)
  if [ -S "$sock" ]; then
    mariadb-admin --no-defaults --socket="$sock" -uroot shutdown || true
  fi
  ;;
*)
  echo "Unbekannte Aktion: $action" >&2
  exit 2
  ;;
esac
