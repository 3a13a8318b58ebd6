#!/usr/bin/env bash
# The Windows program as a user meets it under 64-bit Wine: its folder as
# the install step makes it (nothing from the build folder), started with a
# Downloads folder of its own, page 1's first icon pressed with real input,
# the system's save dialogue taken with Enter. The file must arrive from the
# loopback server on the catalogue's port, whole, in the Downloads folder.
# With --screenshot FILE the main window is also photographed.
#   program_download.sh BUILD PORT [--screenshot FILE]
#   (WINEPREFIX is the suites' prefix; it is copied, not changed)
set -euo pipefail
build="$1" port="$2"
shot="${4:-}"
here="$(cd "$(dirname "$0")" && pwd)"
fail() { echo "program_download: $*" >&2; exit 1; }
. "$here/../e2e/common.sh"
wine=/usr/lib/wine/wine64

work=$(mktemp -d -t kivo-winprogram.XXXXXX)
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "${server_PID:-}" ] && kill "$server_PID" 2>/dev/null
    WINEPREFIX="$work/prefix" "${wine%64}server" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$work/program" --component program --strip >/dev/null
bin="$work/program"

# A prefix of this test's own, whose user keeps Downloads somewhere of ours.
cp -a "$WINEPREFIX" "$work/prefix"
export WINEPREFIX="$work/prefix"
mkdir -p "$work/Downloads"
"$wine" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v '{374DE290-123F-4565-9164-39C4925E467B}' /t REG_EXPAND_SZ \
    /d "Z:${work//\//\\}\\Downloads" /f >/dev/null

# The catalogue's first entry of page 1 ("/PS 2023.zip"), named by the server.
coproc server { exec python3 "$here/../support/download_server.py" 70000 --port "$port" \
    --name plain.bin; }
read -r served_port <&"${server[0]}"
[ "$served_port" = "$port" ] || fail "port $port is taken"

"$wine" "$bin/kivo-launcher.exe" >"$work/program.log" 2>&1 &
program_pid=$!
window=$(find_window 60 --class kivo-launcher.exe) || { cat "$work/program.log" >&2; fail "no window"; }
sleep 2 # painted
eval "$(xdotool getwindowgeometry --shell "$window")"
if [ -n "$shot" ]; then
    import -window "$window" "$shot"
fi
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.5; }
# Page 1's link (links 72 pixels apart from x 0, 65 x 35 at y 40), then its
# first icon (120 x 120 at 41, 13 of the pages' area at 4, 75); the window's
# 1-pixel border first.
click $((X + 1 + 72 + 32)) $((Y + 1 + 40 + 17))
click $((X + 1 + 4 + 41 + 60)) $((Y + 1 + 75 + 13 + 60))
dialog=$(find_window 30 --name '保存文件') || { cat "$work/program.log" >&2; fail "no save dialogue"; }
sleep 1
# Qt's own texts in it speak Chinese too: its type list offers 所有文件.
"$wine" "$build/bin/win_windowtexts.exe" '保存文件' >"$work/dialog.txt" 2>&1 \
    || { cat "$work/dialog.txt" >&2; fail "the save dialogue's texts cannot be read"; }
grep -q '^  item: 所有文件' "$work/dialog.txt" \
    || { cat "$work/dialog.txt" >&2; fail "the save dialogue's type list does not offer 所有文件"; }
xdotool key --window "$dialog" Return

expected="$work/expected"
python3 - "$expected" <<'PY'
import sys
path = "/PS 2023.zip".encode()
seed = sum(path) % 251
open(sys.argv[1], "wb").write(bytes((i * 7 + seed) % 251 for i in range(70000)))
PY
for _ in $(seq 60); do
    cmp -s "$expected" "$work/Downloads/plain.bin" && break
    sleep 0.5
done
cmp "$expected" "$work/Downloads/plain.bin"

left=$(ls -A "$work/Downloads")
[ "$left" = "plain.bin" ] || fail "Downloads holds: $left"
echo "program_download: saved $(stat -c %s "$work/Downloads/plain.bin") bytes in Downloads"
