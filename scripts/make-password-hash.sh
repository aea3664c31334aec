#!/usr/bin/env bash
# Prints the [Startup] entries of quendra-defaults.ini for a new start-up
# password: a random salt, the iteration count and the PBKDF2-HMAC-SHA-256
# of the password (UTF-8) with that salt. Paste them into the [Startup]
# section of the quendra-defaults.ini installed beside the program.
#
#   scripts/make-password-hash.sh [iterations]
#
# The password is asked for without echo; from a pipe it is the first line
# of standard input. It is never taken from the command line, where other
# users could see it in the process list. Iterations default to 100000.
set -euo pipefail
iterations=${1:-100000}
if ! [[ $iterations =~ ^[1-9][0-9]{0,7}$ ]] || (( iterations > 10000000 )); then
  echo "Die Anzahl der Durchläufe muss eine ganze Zahl von 1 bis 10000000 sein." >&2
  exit 2
fi
exec python3 -c '
import getpass, hashlib, os, sys
iterations = int(sys.argv[1])
if sys.stdin.isatty():
    password = getpass.getpass("Start-Password: ")
else:
    password = sys.stdin.readline().rstrip("\r\n")
salt = os.urandom(16)
digest = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, iterations)
print("[Startup]")
print("PasswordSalt=" + salt.hex())
print("PasswordIterations=%d" % iterations)
print("PasswordHash=" + digest.hex())
' "$iterations"
