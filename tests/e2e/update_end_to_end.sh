#!/usr/bin/env bash
# The real program updates itself: started in a scratch folder against the
# demo services, it is driven to its update window with xdotool; the signed
# new build is downloaded, the script replaces the program and starts the
# new build, and deletes itself. Needs an X display (the suite runs under
# xvfb-run) and the demo port free.
set -euo pipefail
bin="$(cd "$1" && pwd)"
work="$(mktemp -d)"
services=""
# Our programs are the ones running in the scratch folder.
ours() {
    for p in $(pgrep -f kivo-launcher || true); do
        [ "$(readlink "/proc/$p/cwd" 2>/dev/null)" = "$work" ] && echo "$p"
    done
}
cleanup() {
    for p in $(ours); do kill "$p" 2>/dev/null || true; done
    [ -n "$services" ] && kill "$services" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "update_end_to_end: $*" >&2; exit 1; }

cp "$bin/kivo-launcher" "$bin/kivo_browser_engine.so" "$work/"
"$bin/kivo-demo-services" >"$work/services.log" 2>&1 &
services=$!
for _ in $(seq 50); do
    grep -q listening "$work/services.log" && break
    sleep 0.1
done
grep -q listening "$work/services.log" || fail "the demo services did not start: $(cat "$work/services.log")"

cd "$work"
"$work/kivo-launcher" >/dev/null 2>&1 &
read -r width height < <(xdotool getdisplaygeometry)
left=$(( (width - 950) / 2 ))
top=$(( (height - 650) / 2 ))
sleep 3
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
running=""
for p in $(ours); do
    grep -q 已更新_kivo-launcher "/proc/$p/cmdline" && running=yes
done
[ -n "$running" ] || fail "the new build is not running"
cmp -s "$work/已更新_kivo-launcher" "$bin/kivo-launcher" || fail "the new build differs from what was served"
echo "update_end_to_end: the program replaced itself and the new build runs"
