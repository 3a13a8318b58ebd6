#!/usr/bin/env bash
# The portable Windows program updates itself under 64-bit Wine: its folder
# as the install step makes it, in a folder and under a file name of the
# case's, started from another working folder (which holds an unrelated file
# of the program's name), with music on. The demo services (the Windows
# build's own, under Wine) offer the build folder's program, signed with the
# build's demo key. Driven with real input to the update window: the build is
# checked against its signed release, 5update.bat replaces the program after
# it ended and starts the new build, and deletes itself. A name the script's
# code page (GBK) cannot hold is refused: nothing is replaced.
#   update_end_to_end.sh BUILD PORT FOLDER-NAME PROGRAM-NAME replaced|refused
#   (WINEPREFIX is the suites' prefix; it is copied, not changed)
set -euo pipefail
build="$1" port="$2" folder_name="$3" name="$4" expect="$5"
wine=/usr/lib/wine/wine64
updated="已更新_$name"

root=$(mktemp -d -t kivo-winupdate.XXXXXX)
work="$root/$folder_name"   # the program's own folder
elsewhere="$root/documents" # where the user started it from
mkdir -p "$work" "$elsewhere"
printf 'a file of the user that has the program'"'"'s name' >"$elsewhere/$name"
services=""
program=""
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null
    [ -n "$services" ] && kill "$services" 2>/dev/null
    # Every process of this prefix, the new build among them, ends with it.
    WINEPREFIX="$root/prefix" "${wine%64}server" -k 2>/dev/null || true
    WINEPREFIX="$root/services-prefix" "${wine%64}server" -k 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT
. "$(dirname "$0")/../e2e/common.sh"
fail() {
    echo "update_end_to_end: $*" >&2
    for log in "$root"/*.log; do echo "--- $log"; tail -20 "$log"; done >&2
    exit 1
}

cmake --install "$build" --prefix "$work" --component program --strip >/dev/null
# The program is one file: nothing else comes with it.
[ "$(ls -A "$work")" = kivo-launcher.exe ] || fail "the program's folder holds: $(ls -A "$work")"
[ "$name" = kivo-launcher.exe ] || mv "$work/kivo-launcher.exe" "$work/$name"
# Music on, as a user left it: the box's first request goes to the music site.
printf '[Music configuration]\r\nconfiguration=1\r\n' >"$work/Music configuration.ini"

cp -a "$WINEPREFIX" "$root/prefix"
cp -a "$WINEPREFIX" "$root/services-prefix"
WINEPREFIX="$root/services-prefix" "$wine" "$build/bin/kivo-demo-services.exe" --port "$port" \
    --log-requests >"$root/services.log" 2>&1 &
services=$!
wait_for_services "$root/services.log" "$services"

export WINEPREFIX="$root/prefix"
cd "$elsewhere"
"$wine" "$work/$name" >"$root/program.log" 2>&1 &
program=$!
window=$(find_window 60 --class "$name") || fail "no window"
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
for _ in $(seq 100); do grep -q "GET /song/" "$root/services.log" && break; sleep 0.2; done
grep -q "GET /song/" "$root/services.log" || fail "the music box's request did not reach the music site"

# 菜单 in the title strip, then the menu's 更新 entry beside it.
xdotool mousemove $((X + 1 + 774)) $((Y + 1 + 17)) click 1
sleep 1
xdotool mousemove $((X + 950 - 200 + 1 + 60)) $((Y + 35 + 1 + 31 + 15)) click 1

running() { pgrep -f "$1" >/dev/null; }
if [ "$expect" = refused ]; then
    # The build comes and is checked; the script is never written.
    for _ in $(seq 150); do
        grep -q "GET /kivo/download/kivo-launcher.exe" "$root/services.log" && break
        sleep 0.2
    done
    grep -q "GET /kivo/download/kivo-launcher.exe" "$root/services.log" \
        || fail "the build was never asked for"
    sleep 5
    [ -e "$work/$name" ] || fail "the program was removed"
    [ ! -e "$work/$updated" ] || fail "a new build was put in place"
    [ ! -e "$work/5update.bat" ] || fail "a script was written"
    kill -0 "$program" 2>/dev/null || fail "the program ended"
    echo "update_end_to_end: '$name' cannot go into the script: refused, nothing replaced"
    exit 0
fi

for _ in $(seq 300); do
    if [ -e "$work/$updated" ] && [ ! -e "$work/5update.bat" ] && running "$updated"; then
        break
    fi
    sleep 0.2
done
[ -e "$work/$updated" ] || fail "the new build is not in place"
[ ! -e "$work/$name" ] || fail "the old build is still there"
[ ! -e "$work/ZADUZI5.exe.tmp" ] || fail "the download was not renamed"
[ ! -e "$work/5update.bat" ] || fail "the script did not delete itself"
running "$updated" || fail "the new build is not running"
cmp -s "$work/$updated" "$build/bin/kivo-launcher.exe" || fail "the new build differs from what was served"
# The old program ended before its file was replaced (it is gone, and the
# script waited for it), and the new one shows its window.
for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
kill -0 "$program" 2>/dev/null && fail "the old program did not end"
program=""
find_window 60 --class "$updated" >/dev/null \
    || fail "the new build shows no window"
[ "$(ls -A "$elsewhere")" = "$name" ] || fail "the working folder changed: $(ls -A "$elsewhere")"
grep -q "the program's name" "$elsewhere/$name" || fail "the user's file was replaced"
echo "update_end_to_end: '$folder_name/$name' replaced itself and the new build runs"
