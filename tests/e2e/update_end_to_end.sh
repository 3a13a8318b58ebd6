#!/usr/bin/env bash
# The real program updates itself: copied into a scratch folder and started
# from another working folder (which holds an unrelated file of the
# program's name) against the demo services, it is driven to its update
# window with xdotool; the build its signed release names is downloaded
# into the program's folder, the script replaces the program there and
# starts the new build, and deletes itself; the working folder is left as it
# was. Needs an X display (the suite runs under xvfb-run), the demo port
# free, and KIVO_PROGRAM_VERSION (the build's version, for the release).
#
#   update_end_to_end.sh BIN                      against kivo-demo-services
#   update_end_to_end.sh BIN nginx PORT on|off    against nginx on the demo
#       port, serving the same files statically, with byte ranges on or off
set -euo pipefail
bin="$(cd "$1" && pwd)"
server="${2:-demo}"
root="$(mktemp -d)"
work="$root/program"      # the program's own folder
elsewhere="$root/documents" # where the user started it from
mkdir -p "$work" "$elsewhere"
printf 'a file of the user that has the program'"'"'s name' >"$elsewhere/kivo-launcher"
services=""
. "$(dirname "$0")/common.sh"
home_in "$root"
# Our programs are the ones started from our folders.
ours() {
    for p in $(pgrep -f kivo-launcher || true); do
        case "$(readlink "/proc/$p/cwd" 2>/dev/null)" in
        "$work" | "$elsewhere") echo "$p" ;;
        esac
    done
}
cleanup() {
    for p in $(ours); do kill "$p" 2>/dev/null || true; done
    # The next test may need the port: the services are gone before we are.
    if [ -n "$services" ]; then
        kill "$services" 2>/dev/null || true
        wait "$services" 2>/dev/null || true
    fi
    rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "update_end_to_end: $*" >&2; exit 1; }

cp "$bin/kivo-launcher" "$bin/kivo_browser_engine.so" "$bin/kivo_http_client.so" "$work/"
if [ "$server" = nginx ]; then
    port="$3"
    wait_for_free_port "$port"
    ranges="$4"
    web="$work/nginx"
    mkdir -p "$web/tmp" "$web/www/kivo/download" "$web/www/wps"
    # The same files the demo services offer, made by the operator's tool.
    printf '修复已知问题，提升稳定性' | "$bin/kivo-update-tool" encode-notes >"$web/www/kivo/jc.asp"
    cp "$bin/kivo-launcher" "$web/www/kivo/download/kivo-launcher.exe"
    "$bin/kivo-update-tool" sign-release "$web/www/kivo/download/kivo-launcher.exe" \
        --version "${KIVO_PROGRAM_VERSION:?}" --secret "$bin/../demo-update-signing.key" 2>/dev/null
    head -c 300000 /dev/urandom >"$web/www/wps/Microsoft Office 2019.zip"
    max_ranges=0
    [ "$ranges" = on ] && max_ranges=16
    sed -e "s#@PREFIX@#$web#g" -e "s#@PORT@#$port#g" -e "s#@MAX_RANGES@#$max_ranges#g" \
        "$(dirname "$0")/nginx/kivo-update.conf.in" >"$web/nginx.conf"
    nginx -c "$web/nginx.conf" -p "$web" >"$work/services.log" 2>&1 &
    services=$!
    for _ in $(seq 50); do
        curl -s -o /dev/null "http://127.0.0.1:$port/kivo/jc.asp" && break
        sleep 0.1
    done
    curl -sf -o /dev/null "http://127.0.0.1:$port/kivo/jc.asp" \
        || fail "nginx did not start: $(cat "$work/services.log" "$web/error.log" 2>/dev/null)"
    # A catalogue file, named with blanks, is served (in part when ranges are on).
    code=$(curl -s -o /dev/null -w '%{http_code}' -r 0-99 \
        "http://127.0.0.1:$port/wps/Microsoft%20Office%202019.zip")
    want=200
    [ "$ranges" = on ] && want=206
    [ "$code" = "$want" ] || fail "the catalogue file answered $code, expected $want"
else
    "$bin/kivo-demo-services" >"$work/services.log" 2>&1 &
    services=$!
    wait_for_services "$work/services.log" "$services"
fi

# Music on: the browser engine runs when the update ends the program.
printf '[Music configuration]\nconfiguration=1\n' >"$work/Music configuration.ini"
cd "$elsewhere"
"$work/kivo-launcher" >/dev/null 2>&1 &
program=$!
read -r width height < <(xdotool getdisplaygeometry)
left=$(( (width - 950) / 2 ))
top=$(( (height - 650) / 2 ))
sleep 3
engine=""
for _ in $(seq 100); do
    engine=$(descendants "$program")
    [ -n "$engine" ] && break
    sleep 0.1
done
[ -n "$engine" ] || fail "the music did not start the browser engine"
# 菜单 in the title strip, then the menu's 更新 entry beside it.
xdotool mousemove $((left + 1 + 774)) $((top + 1 + 17)) click 1
sleep 1
xdotool mousemove $((left + 950 - 200 + 1 + 60)) $((top + 35 + 1 + 31 + 15)) click 1

for _ in $(seq 300); do
    if [ -e "$work/已更新_kivo-launcher" ] && [ ! -e "$work/5update.sh" ] \
        && pgrep -f 已更新_kivo-launcher >/dev/null; then
        break
    fi
    sleep 0.1
done
[ -e "$work/已更新_kivo-launcher" ] || fail "the new build is not in place"
[ ! -e "$work/kivo-launcher" ] || fail "the old build is still there"
[ ! -e "$work/ZADUZI5.exe.tmp" ] || fail "the download was not renamed"
[ ! -e "$work/5update.sh" ] || fail "the script did not delete itself"
# Nothing of the old program outlives it: its engine went with it.
for _ in $(seq 50); do
    left=""
    for p in $engine; do [ -d "/proc/$p" ] && left="$left $p"; done
    [ -z "$left" ] && break
    sleep 0.1
done
[ -z "$left" ] || fail "the old program's engine processes are still there:$(for p in $left; do printf ' %s' "$(tr '\0' ' ' <"/proc/$p/cmdline" | cut -c1-60)"; done)"
running=""
for p in $(ours); do
    grep -q 已更新_kivo-launcher "/proc/$p/cmdline" && running=yes
done
[ -n "$running" ] || fail "the new build is not running"
cmp -s "$work/已更新_kivo-launcher" "$bin/kivo-launcher" || fail "the new build differs from what was served"
# The working folder is as the user left it.
[ "$(ls -A "$elsewhere")" = kivo-launcher ] || fail "the working folder changed: $(ls -A "$elsewhere")"
grep -q "the program's name" "$elsewhere/kivo-launcher" || fail "the user's file was replaced"
if [ "$server" = nginx ]; then
    # How the build came: five ranged parts, or one whole answer.
    parts=$(grep -c '"GET /kivo/download/kivo-launcher.exe HTTP/1.1" 206' "$web/access.log" || true)
    whole=$(grep -c '"GET /kivo/download/kivo-launcher.exe HTTP/1.1" 200' "$web/access.log" || true)
    if [ "$ranges" = on ]; then
        [ "$parts" -eq 5 ] && [ "$whole" -eq 0 ] || fail "ranges on: $parts parts, $whole whole answers"
    else
        [ "$parts" -eq 0 ] && [ "$whole" -eq 1 ] || fail "ranges off: $parts parts, $whole whole answers"
    fi
    echo "update_end_to_end: nginx, ranges $ranges: $parts parts, $whole whole answers"
fi
echo "update_end_to_end: the program replaced itself and the new build runs"
