#!/usr/bin/env bash
# Runs a command on the current X display with a window manager (openbox)
# managing it, as on a user's desktop, and stops the manager afterwards.
# Usage (under xvfb-run): scripts/with-desktop.sh COMMAND [ARG...]
set -euo pipefail
: "${DISPLAY:?with-desktop: no X display}"

config=$(mktemp -d -t kivo-openbox.XXXXXX)
# openbox's own defaults, with no menu or autostart of a desktop session.
openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >"$config/openbox.log" 2>&1 &
wm=$!
cleanup() { kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; rm -rf "$config"; }
trap cleanup EXIT

# Ready once it has claimed the display as the EWMH manager.
for _ in $(seq 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        break
    fi
    kill -0 "$wm" 2>/dev/null || { cat "$config/openbox.log" >&2; echo "with-desktop: openbox did not start" >&2; exit 1; }
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "with-desktop: openbox did not take the display" >&2; exit 1; }

status=0
"$@" || status=$?
exit "$status"
