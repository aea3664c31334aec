#!/usr/bin/env bash
# Builds the Debian package of Quendra and tests it on this machine.
#   scripts/package.sh             build build/package/quendra_VERSION_ARCH.deb, then test it
#   scripts/package.sh --no-test   only build it
#   scripts/package.sh --test DEB  only test a package built before
# The build is Release with the install prefix /usr (the installed program
# finds its data folder through that prefix) and compiles only the program
# and quendra-batch. The test needs root and a Debian 12 machine on which
# the package is not installed yet: it installs the package with apt-get,
# creates an ordinary user, starts `quendra-batch --version`, makes and
# reads the demo database and starts the program (offscreen, ended after a
# few seconds) as that user, then removes the package and the user again
# and checks that no file of the package is left. Too slow for the test
# command; run it by hand.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/package"
mkdir -p "$build"

if [ "${1:-}" = "--test" ]; then
  deb=$(realpath "${2:?Paket fehlt}")
else
  cmake -G Ninja -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
        -DQUENDRA_BENCH=OFF -DQUENDRA_SANITIZE=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
  nice cmake --build "$build" -j 2 --target quendra quendra-batch
  rm -f "$build"/quendra_*.deb
  (cd "$build" && cpack -G DEB)
  deb=$(ls "$build"/quendra_*.deb)
  echo "Paket: $deb"
  [ "${1:-}" = "--no-test" ] && exit 0
fi

fail() { echo "FEHLER: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "Der Test braucht root (apt-get, useradd)."
if dpkg -s quendra >/dev/null 2>&1; then fail "quendra ist schon installiert."; fi

user=quendra-pakettest
cleanup() {
  if dpkg -s quendra >/dev/null 2>&1; then dpkg -r quendra >/dev/null || true; fi
  if id "$user" >/dev/null 2>&1; then userdel -r "$user" 2>/dev/null || true; fi
}
trap cleanup EXIT

echo "== Installieren"
apt-get install -y "$deb"
dpkg -L quendra >"$build/installed-files.txt"
for f in /usr/bin/quendra /usr/bin/quendra-batch /usr/share/quendra/quendra-defaults.ini \
         /usr/share/applications/quendra.desktop /usr/share/icons/hicolor/scalable/apps/quendra.svg \
         /usr/share/man/man1/quendra-batch.1.gz /usr/share/man/man1/quendra.1.gz; do
  [ -f "$f" ] || fail "$f fehlt"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate /usr/share/applications/quendra.desktop
fi
# The menu entry starts what its Exec line names, found through PATH.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/quendra.desktop)
echo "Menüeintrag startet: $exec_line"

echo "== Als gewöhnlicher Benutzer"
useradd -m "$user"
as_user() { runuser -u "$user" -- env -i HOME="/home/$user" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
as_user quendra-batch --version
as_user sh -c 'quendra-batch --help >/dev/null && man -P cat quendra-batch >/dev/null 2>&1 || test ! -x /usr/bin/man'
as_user quendra-batch demo "/home/$user/demo"
counts=$(as_user quendra-batch count --profile "/home/$user/demo/quendra-demo.ini")
echo "$counts"
echo "$counts" | grep -qx 'KUNDEN;500' || fail "Demo-Datenbank nicht lesbar"
# The program waits at its start-up password window: still running after
# the timeout means it started. It must write its settings below the home
# folder, never beside /usr/bin/quendra.
set +e
as_user QT_QPA_PLATFORM=offscreen timeout 8 sh -c "$exec_line" >"$build/start.log" 2>&1
rc=$?
set -e
cat "$build/start.log"
[ "$rc" = 124 ] || fail "quendra hat mit Status $rc geendet, statt zu laufen"
[ ! -e /usr/bin/quendra.ini ] || fail "/usr/bin/quendra.ini wurde angelegt"

echo "== Entfernen"
dpkg -r quendra
left=0
while read -r f; do
  if [ -f "$f" ] || [ -L "$f" ]; then echo "übrig: $f"; left=1; fi
done <"$build/installed-files.txt"
[ "$left" = 0 ] || fail "dpkg -r hat Dateien übrig gelassen"
echo "Pakettest bestanden: $(. /etc/os-release; echo "$PRETTY_NAME"), $(uname -m)"
