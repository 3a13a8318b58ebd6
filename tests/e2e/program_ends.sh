#!/usr/bin/env bash
# However the real program ends, nothing of it stays behind: with the music
# on, the browser engine's helper processes run below it; after the end each
# of them is gone. Needs an X display with a window manager and the demo
# port free.
#
#   program_ends.sh BIN confirm     关闭, then 确定 in the confirmation
#   program_ends.sh BIN terminate   the system asks it to end (SIGTERM)
set -euo pipefail
bin="$(cd "$1" && pwd)"
how="$2"
root="$(mktemp -d)"
services=""
program=""
. "$(dirname "$0")/common.sh"
cleanup() {
    [ -n "$program" ] && kill -9 "$program" $(descendants "$program") 2>/dev/null || true
    if [ -n "$services" ]; then
        kill "$services" 2>/dev/null || true
        wait "$services" 2>/dev/null || true
    fi
    rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "program_ends ($how): $*" >&2; exit 1; }

home_in "$root"
cp "$bin/kivo-launcher" "$bin/kivo_browser_engine.so" "$bin/kivo_http_client.so" "$root/"
printf '[Music configuration]\nconfiguration=1\n' >"$root/Music configuration.ini"
"$bin/kivo-demo-services" >"$root/services.log" 2>&1 &
services=$!
wait_for_services "$root/services.log" "$services"

"$root/kivo-launcher" >/dev/null 2>&1 &
program=$!
engine=""
for _ in $(seq 150); do
    engine=$(descendants "$program")
    [ -n "$engine" ] && break
    sleep 0.1
done
[ -n "$engine" ] || fail "the music did not start the browser engine"
sleep 1
engine=$(descendants "$program")

read -r width height < <(xdotool getdisplaygeometry)
left=$(( (width - 950) / 2 ))
top=$(( (height - 650) / 2 ))
case "$how" in
confirm)
    # 关闭 in the title strip; the confirmation stands 350 pixels right of
    # the main window's left edge, centred in height; 确定 inside it.
    xdotool mousemove $((left + 1 + 899 + 25)) $((top + 17)) click 1
    sleep 1
    xdotool mousemove $((left + 350 + 136 + 36)) $(( (height - 150) / 2 + 116 + 13 )) click 1
    ;;
terminate)
    kill -TERM "$program"
    ;;
*) fail "unknown end" ;;
esac

for _ in $(seq 100); do
    [ -d "/proc/$program" ] || break
    sleep 0.1
done
[ -d "/proc/$program" ] && fail "the program did not end"
wait "$program" 2>/dev/null && code=0 || code=$?
program=""
[ "$code" -eq 0 ] || fail "the program ended with $code"
left_over=""
for _ in $(seq 50); do
    left_over=""
    for p in $engine; do [ -d "/proc/$p" ] && left_over="$left_over $p"; done
    [ -z "$left_over" ] && break
    sleep 0.1
done
[ -z "$left_over" ] || fail "processes of the program are still there:$(for p in $left_over; do printf ' %s' "$(tr '\0' ' ' <"/proc/$p/cmdline" | cut -c1-50)"; done)"
echo "program_ends ($how): the program and its $(echo $engine | wc -w) helper processes are gone"
