#!/usr/bin/env bash
# The Debian package as a user meets it: built with CPack from this build,
# installed with apt-get (its dependencies really resolve), and run from the
# installed place by a normal user, with Chromium's sandbox on, under the
# window manager: the window shows, a press on an icon offers its download,
# 开启音乐 is kept in the user's configuration folder and read back after a
# restart, the update offers the download page and writes nothing in the
# working folder, a second start hands over to the first, and a normal run
# prints nothing. Removed again afterwards. Needs root and an X display.
#   package_install.sh BUILD-DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
[ "$(id -u)" -eq 0 ] || { echo "package_install: needs root to install the package"; exit 77; }
work="$(mktemp -d)"
chmod 755 "$work"
user=kivo-package-test
pids=()
services=""
installed=""
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    pkill -u "$user" 2>/dev/null || true
    [ -n "$services" ] && kill "$services" 2>/dev/null || true
    [ -n "$installed" ] && DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kivo-launcher \
        >/dev/null 2>&1 || true
    id "$user" >/dev/null 2>&1 && userdel -r "$user" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/common.sh"
fail() {
    echo "package_install: $*" >&2
    for log in "$work"/program*.log; do [ -e "$log" ] && { echo "--- $log"; tail -20 "$log"; }; done
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 \
    || fail "cpack failed: $(tail -20 "$work/cpack.log")"
deb=$(ls "$work"/pkg/kivo-launcher_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6webenginecore6 libcurl4 qt6-qpa-plugins qt6-translations-l10n; do
    grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 \
    || fail "apt-get could not install the package: $(tail -20 "$work/apt.log")"
installed=yes
app=io.kivo.launcher
for f in /usr/bin/kivo-launcher /usr/lib/kivo-launcher/kivo_browser_engine.so \
         /usr/lib/kivo-launcher/kivo_http_client.so \
         "/usr/share/applications/$app.desktop" "/usr/share/metainfo/$app.metainfo.xml" \
         "/usr/share/icons/hicolor/128x128/apps/$app.png"; do
    [ -e "$f" ] || fail "$f is not installed"
done
desktop-file-validate "/usr/share/applications/$app.desktop"
appstreamcli validate --no-net --pedantic "/usr/share/metainfo/$app.metainfo.xml" >/dev/null \
    || appstreamcli validate --no-net "/usr/share/metainfo/$app.metainfo.xml"
if readelf -d /usr/bin/kivo-launcher | grep -E "RPATH|RUNPATH" | grep -qF "$build"; then
    fail "the program's library path points into the build tree"
fi

# The services the installed program talks to (its build's defaults).
"$build/bin/kivo-demo-services" --log-requests >"$work/services.log" 2>&1 &
services=$!
wait_for_services "$work/services.log" "$services"

# A normal user, with their own runtime folder and a key to the display.
id "$user" >/dev/null 2>&1 && userdel -r "$user" >/dev/null 2>&1
useradd -m "$user"
home=$(getent passwd "$user" | cut -d: -f6)
runtime="$work/runtime"
mkdir -p "$runtime" && chown "$user" "$runtime" && chmod 700 "$runtime"
if [ -n "${XAUTHORITY:-}" ]; then
    cp "$XAUTHORITY" "$home/.Xauthority" && chown "$user" "$home/.Xauthority"
fi
as_user() {
    runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" \
        XAUTHORITY="$home/.Xauthority" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8 "$@"
}
config="$home/.config/kivo-launcher/Music configuration.ini"

# Starts the installed program in the user's home; sets pid and its window's place.
start() {
    local log="$work/program$1.log"
    (cd "$home" && as_user /usr/bin/kivo-launcher >"$log" 2>&1) &
    sleep 0.5
    pid=$(pgrep -u "$user" -x kivo-launcher | head -1)
    [ -n "$pid" ] || fail "the installed program did not start"
    pids+=("$pid")
    window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" | head -1) \
        || fail "the installed program shows no window"
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    left=$X top=$Y
}
click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-0.7}"; }
stop() { kill "$pid"; for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done; }
geometry_of() { eval "$(xdotool getwindowgeometry --shell "$1")"; }

as_user mkdir -p "$(dirname "$config")"
printf '[Music configuration]\r\nconfiguration=0\r\n' | as_user tee "$config" >/dev/null
start 1
# A press on 谷歌浏览器64 (page 0, the first icon): the engine offers the file.
click $((left + 1 + 4 + 8 + 64)) $((top + 1 + 75 + 38 + 64)) 0.2
dialog=$(timeout 60 xdotool search --sync --onlyvisible --name "保存文件" | head -1) \
    || fail "a press on an icon offered no download"
xdotool windowactivate --sync "$dialog" key Escape
sleep 0.5

# The settings: music off so far (kept where an installed copy keeps it),
# then 开启音乐, kept in the same place.
click $((left + 1 + 749 + 25)) $((top + 1 + 17))                       # 菜单
click $((left + 950 - 200 + 1 + 60)) $((top + 35 + 1 + 15))              # 设置
geometry_of "$(xdotool getactivewindow)"
click $((X + 1 + 116 + 39)) $((Y + 30 + 65 + 14)) 2                      # 开启音乐
grep -q "configuration=1" "$config" || fail "开启音乐 was not kept in $config"
[ ! -e "/usr/bin/Music configuration.ini" ] || fail "the setting went beside the installed program"
stop

# A restart reads it back: music on loads the engine module at once.
start 2
module=/usr/lib/kivo-launcher/kivo_browser_engine.so
for _ in $(seq 300); do grep -qF "$module" "/proc/$pid/maps" && break; sleep 0.1; done
grep -qF "$module" "/proc/$pid/maps" || fail "the kept setting (music on) was not read back"
# The song page is asked for; the program plays it without the system's GL
# driver (nothing of the engine's is drawn).
for _ in $(seq 300); do grep -q "request: GET /song/" "$work/services.log" && break; sleep 0.1; done
grep -q "request: GET /song/" "$work/services.log" || fail "the music box asked for no song"
sleep 2
gl=$(grep -oE "[^/]*(libGLX_|libEGL_|_dri\.so|libLLVM)[^ ]*$" "/proc/$pid/maps" | sort -u | tr "\n" " " || true)
[ -z "$gl" ] || fail "the program loaded the system's GL driver: $gl"

# The update window shows the notes and offers the page; nothing lands in the working folder.
before=$(ls -A "$home" | sort)
click $((left + 1 + 749 + 25)) $((top + 1 + 17))                       # 菜单
click $((left + 950 - 200 + 1 + 60)) $((top + 35 + 1 + 31 + 15)) 4       # 更新
geometry_of "$(xdotool getactivewindow)"
[ "$WIDTH" = 500 ] && [ "$HEIGHT" = 250 ] || fail "the update window did not open (${WIDTH}x$HEIGHT)"
after=$(ls -A "$home" | sort)
[ "$before" = "$after" ] || fail "the update wrote into the working folder: $(comm -13 <(echo "$before") <(echo "$after"))"
kill -0 "$pid" 2>/dev/null || fail "the installed program ended during the update"
grep -q "/kivo/download/" "$work/services.log" && fail "an installed copy downloaded the new build"

# A second start hands over to the first and ends with 0; one program runs.
xdotool windowminimize --sync "$window" 2>/dev/null || true
(cd "$home" && as_user /usr/bin/kivo-launcher >"$work/program-second.log" 2>&1; echo $? >"$work/second.rc")
[ "$(cat "$work/second.rc")" = 0 ] || fail "the second start ended with $(cat "$work/second.rc")"
[ "$(pgrep -u "$user" -x kivo-launcher | wc -l)" -eq 1 ] || fail "two launchers run"
sleep 1
active=$(xdotool getactivewindow)
[ "$(xdotool getwindowpid "$active")" = "$pid" ] || fail "the first launcher did not come to the front"

# A normal run says nothing on standard error.
stop
for log in "$work"/program*.log; do
    if grep -qiE "webenginecontext|dbus|GL Type|graphics backend|from a plugin|OpenGL" "$log"; then
        fail "noise on standard error in $(basename "$log"): $(head -5 "$log")"
    fi
done
echo "package_install: $(basename "$deb") installs with apt-get and works for a normal user"
