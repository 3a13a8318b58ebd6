#!/usr/bin/env bash
# The real program under the accessibility bus, read and worked by a screen
# reader's client library (tests/e2e/screen_reader.py). Needs an X display
# with a window manager, a D-Bus session (dbus-run-session) and the demo port
# free.
#   screen_reader.sh BIN
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(mktemp -d)"
services="" program="" bus=""
. "$here/common.sh"
cleanup() {
    [ -n "$program" ] && kill -9 "$program" $(descendants "$program") 2>/dev/null || true
    # An update started through the reader may be putting a new copy in its
    # place; left running, that copy would take every later start as its own.
    end_working_in "$root"
    for p in $services $bus; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "screen_reader: $*" >&2; exit 1; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || fail "needs a D-Bus session (dbus-run-session)"

# The bus a desktop session starts for its readers.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$root/bus.log" 2>&1 &
bus=$!
for _ in $(seq 50); do
    /usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0)' 2>/dev/null && break
    sleep 0.1
done

# A user of our own, music off (nothing of the browser engine is needed).
home_in "$root"
mkdir -p "$HOME/Downloads"
# The program with the modules it loads on first use, as installed.
cp "$bin/kivo-launcher" "$bin/kivo_browser_engine.so" "$bin/kivo_http_client.so" "$root/"
printf '[Music configuration]\nconfiguration=0\n' >"$root/Music configuration.ini"
"$bin/kivo-demo-services" >"$root/services.log" 2>&1 &
services=$!
wait_for_services "$root/services.log" "$services"

# Qt publishes its tree when a reader is running; with none running here,
# it is asked to, as a reader's start would.
LANG=zh_CN.UTF-8 LANGUAGE=zh_CN QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$root/kivo-launcher" >"$root/program.log" 2>&1 &
program=$!
/usr/bin/python3 "$here/screen_reader.py" || { cat "$root/program.log" >&2; exit 1; }
