#!/usr/bin/env bash
# Starts the loopback server, runs the Windows fetch test against it with
# the Wine loader that matches its architecture.
#   run_fetch_test.sh WINE-LOADER TEST-EXE
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
coproc server { exec python3 "$here/fetch_server.py"; }
trap 'kill "$server_PID" 2>/dev/null || true' EXIT
read -r port <&"${server[0]}"
"$1" "$2" "$port"
