#!/usr/bin/env bash
# Starts the program on a virtual display and saves a picture of the screen:
#   scripts/screenshot.sh docs/mainwindow.png
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/mainwindow.png}"
command -v import >/dev/null || { echo "screenshot: needs imagemagick" >&2; exit 1; }
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
. scripts/env.sh
xvfb-run -a -s "-screen 0 990x690x24" bash -c '
    build/release/bin/kivo-launcher & pid=$!
    sleep 3
    import -window root "$0"
    kill $pid' "$out"
echo "screenshot: wrote $out"
