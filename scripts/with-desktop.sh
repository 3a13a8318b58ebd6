#!/usr/bin/env bash
# Runs a command on the current X display with a window manager (openbox)
# managing it, as on a user's desktop, and stops the manager afterwards.
# Usage (under xvfb-run): scripts/with-desktop.sh COMMAND [ARG...]
set -euo pipefail
: "${DISPLAY:?with-desktop: no X display}"

config=$(mktemp -d -t kivo-openbox.XXXXXX)
wm=""
cleanup() {
    [ -n "$wm" ] && { kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; }
    rm -rf "$config"
}
trap cleanup EXIT

# A display that xvfb-run has just started (or is taking over from one that
# is ending) may not answer yet: wait for it, a bounded time.
for _ in $(seq 50); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.1
done

# openbox's own defaults, with no menu or autostart of a desktop session.
# Ready once it has claimed the display as the EWMH manager; one that ends
# before that is started once more.
for attempt in 1 2; do
    openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >"$config/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break 2
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$wm" 2>/dev/null && break # running: the check below says whether it took the display
    wait "$wm" 2>/dev/null || true
    wm=""
    if [ "$attempt" = 2 ]; then
        cat "$config/openbox.log" >&2
        echo "with-desktop: openbox did not start" >&2
        exit 1
    fi
    sleep 0.5
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "with-desktop: openbox did not take the display" >&2; exit 1; }

status=0
"$@" || status=$?
exit "$status"
