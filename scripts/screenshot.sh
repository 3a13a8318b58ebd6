#!/usr/bin/env bash
# Starts the program on a virtual display, with a window manager as on a
# desktop, and saves a picture of the screen,
# optionally after pressing a category link:
#   scripts/screenshot.sh docs/mainwindow.png        (page 0)
#   scripts/screenshot.sh docs/page2.png 2           (page 2, 办公软件)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/mainwindow.png}"
page="${2:-}"
for tool in import xdotool; do
    command -v "$tool" >/dev/null || { echo "screenshot: needs imagemagick and xdotool" >&2; exit 1; }
done
scripts/install-deps.sh
cmake --preset release -DKIVO_UPDATE_PUBLIC_KEY=demo >/dev/null
cmake --build --preset release
. scripts/env.sh
# The screen is 40 pixels larger than the window, which is centred: its
# left edge is at 20, and the links start one pixel further in.
# The demo services (the signed catalogue feed fills two slots of page 2),
# and a cache folder of the run's own.
export XDG_CACHE_HOME="$(mktemp -d)"
build/release/bin/kivo-demo-services >/dev/null & services=$!
trap 'kill $services 2>/dev/null; rm -rf "$XDG_CACHE_HOME"' EXIT
sleep 1
xvfb-run -a -s "-screen 0 990x690x24" scripts/with-desktop.sh bash -c '
    build/release/bin/kivo-launcher & pid=$!
    sleep 3
    if [ -n "$1" ]; then
        xdotool mousemove $((20 + 1 + 72 * $1 + 30)) $((20 + 1 + 40 + 17)) click 1
        xdotool mousemove 5 5
        sleep 1
    fi
    import -window root "$0"
    kill $pid' "$out" "$page"
echo "screenshot: wrote $out"
