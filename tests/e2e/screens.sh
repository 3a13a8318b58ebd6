#!/usr/bin/env bash
# The real program on screens of several sizes and scales, each on its own X
# server with a window manager: the main window stands centred, but never
# with its title strip outside the screen, and the manager knows it by the
# title it draws.
#
#   screens.sh BIN                 every case of the table below
#   screens.sh BIN one W H SCALE   one case, on the current display
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"

if [ "${2:-}" != one ]; then
    # width height scale: "screens" means QT_SCREEN_SCALE_FACTORS=2
    cases="1366 768 1
1366 768 1.25
1366 768 1.5
1920 1080 1.5
1920 1080 2
1920 1080 screens
3840 2160 2"
    failed=0
    while read -r w h s; do
        xvfb-run -a -s "-screen 0 ${w}x${h}x24" \
            "$here/../../scripts/with-desktop.sh" bash "$0" "$bin" one "$w" "$h" "$s" </dev/null \
            || failed=1
    done <<<"$cases"
    exit "$failed"
fi

w="$3"; h="$4"; scale="$5"
root="$(mktemp -d)"
program=""
cleanup() {
    if [ -n "$program" ]; then
        kill "$program" 2>/dev/null || true
        wait "$program" 2>/dev/null || true
    fi
    rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "screens ${w}x${h} at $scale: $*" >&2; exit 1; }

cp "$bin/kivo-launcher" "$root/"
. "$here/common.sh"
home_in "$root"
if [ "$scale" = screens ]; then
    factor=2
    env QT_SCREEN_SCALE_FACTORS=2 "$root/kivo-launcher" >/dev/null 2>&1 &
else
    factor="$scale"
    env QT_SCALE_FACTOR="$scale" "$root/kivo-launcher" >/dev/null 2>&1 &
fi
program=$!
# Our main window: the program's widest window.
window=""
for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --pid "$program" 2>/dev/null || true); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        if [ "$WIDTH" -gt 900 ]; then window="$id"; break; fi
    done
    [ -n "$window" ] && break
    # A launcher already running takes the start over, and this one ends.
    kill -0 "$program" 2>/dev/null \
        || fail "the program ended before its window showed; running: $(pgrep -af kivo-launcher || echo none)"
    sleep 0.1
done
[ -n "$window" ] || fail "no main window"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
# The window, in device pixels, and its title strip (35 pixels at scale 1).
width=$(awk -v f="$factor" 'BEGIN { printf "%d", 950 * f + 0.5 }')
strip=$(awk -v f="$factor" 'BEGIN { printf "%d", 35 * f + 0.5 }')
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] || fail "the window stands at $X,$Y, partly off the screen"
[ $((Y + strip)) -le "$h" ] && [ $((X + WIDTH)) -le "$w" ] || [ "$WIDTH" -gt "$w" ] \
    || fail "the title strip at $X,$Y ($WIDTH wide) leaves the screen"
[ $((WIDTH - width)) -le 2 ] && [ $((width - WIDTH)) -le 2 ] || fail "the window is $WIDTH wide, expected $width"
# Centred where it fits; larger than the screen, at its top left.
if [ "$WIDTH" -le "$w" ]; then
    centre=$(( (w - WIDTH) / 2 ))
    [ $((X - centre)) -le 2 ] && [ $((centre - X)) -le 2 ] || fail "the window stands at x $X, centred would be $centre"
else
    [ "$X" -le 1 ] || fail "a window wider than the screen stands at x $X, not at the left"
fi
if [ "$HEIGHT" -le "$h" ]; then
    middle=$(( (h - HEIGHT) / 2 ))
    [ $((Y - middle)) -le 2 ] && [ $((middle - Y)) -le 2 ] || fail "the window stands at y $Y, centred would be $middle"
else
    [ "$Y" -le 1 ] || fail "a window taller than the screen stands at y $Y, not at the top"
fi
echo "screens ${w}x${h} at $scale: ${WIDTH}x${HEIGHT} at $X,$Y"
