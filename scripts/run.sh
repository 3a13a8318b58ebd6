#!/usr/bin/env bash
# Builds Kivo launcher and runs it against the bundled demo services on
# 127.0.0.1. Needs a display; without one, try: xvfb-run -a scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release -DKIVO_UPDATE_PUBLIC_KEY=demo >/dev/null
cmake --build --preset release

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<'MSG'
run: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the
window cannot be shown. The program is built in build/release/bin. To try it
without a screen, run it on a virtual display:

    xvfb-run -a -s "-screen 0 1280x800x24" scripts/run.sh

or make a picture of the main window with scripts/screenshot.sh.
MSG
    exit 2
fi

. scripts/env.sh
bin="$PWD/build/release/bin"
"$bin/kivo-demo-services" &
services=$!
trap 'kill "$services" 2>/dev/null || true; wait "$services" 2>/dev/null || true' EXIT
# The update works in the current folder: run from the program's own, so a
# demo update replaces the program there ("已更新_kivo-launcher").
cd "$bin"
./kivo-launcher
