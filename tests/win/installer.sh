#!/usr/bin/env bash
# The Windows installer as a user meets it, under 64-bit Wine: a normal
# (non-root) user installs kivo-launcher-setup.exe silently, the folder under
# Program Files is then made the machine's, as Windows keeps it (the user may
# not write there); the installed program starts from there, keeps 开启音乐
# in the user's %APPDATA%, plays (its request reaches the music site) and
# does not replace itself (its update fetches no build). The silent
# uninstaller then leaves nothing of the program behind. Needs root (to make
# the user) and an X display.
#   installer.sh BUILD PORT   (WINEPREFIX is the suites' prefix; copied)
set -euo pipefail
build="$1" port="$2"
setup="$build/kivo-launcher-setup.exe"
[ "$(id -u)" -eq 0 ] || { echo "installer: needs root to make a user"; exit 77; }
[ -e "$setup" ] || { echo "installer: $setup is missing (cmake --build $build --target installer)" >&2; exit 1; }
wine=/usr/lib/wine/wine64
user=kivo-wine-test

work=$(mktemp -d -t kivo-wininstall.XXXXXX)
chmod 755 "$work"
services=""
cleanup() {
    [ -n "$services" ] && kill "$services" 2>/dev/null
    pkill -u "$user" 2>/dev/null || true
    WINEPREFIX="$work/services-prefix" "${wine%64}server" -k 2>/dev/null || true
    wait 2>/dev/null || true
    id "$user" >/dev/null 2>&1 && userdel -r "$user" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/../e2e/common.sh"
fail() {
    echo "installer: $*" >&2
    for log in "$work"/*.log; do echo "--- $log"; tail -20 "$log"; done >&2
    exit 1
}

id "$user" >/dev/null 2>&1 && userdel -r "$user" >/dev/null 2>&1
useradd -m "$user"
home=$(getent passwd "$user" | cut -d: -f6)
prefix="$home/prefix"
cp -a "$WINEPREFIX" "$prefix"
# Debian's Wine names the prefix's server folder (root's, in /tmp) in this
# file: the user's Wine makes its own.
rm -f "$prefix/wineserver"
chown -R "$user:" "$prefix"
runtime="$work/runtime"
mkdir -p "$runtime" && chown "$user" "$runtime" && chmod 700 "$runtime"
if [ -n "${XAUTHORITY:-}" ]; then
    cp "$XAUTHORITY" "$home/.Xauthority" && chown "$user" "$home/.Xauthority"
fi
cp "$setup" "$work/" && chmod 644 "$work/kivo-launcher-setup.exe"
as_user() {
    runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" \
        XAUTHORITY="$home/.Xauthority" XDG_RUNTIME_DIR="$runtime" LANG=zh_CN.UTF-8 \
        LC_ALL=zh_CN.UTF-8 LOCPATH="${LOCPATH:-}" WINEPREFIX="$prefix" WINEARCH=win64 \
        WINEDEBUG=-all WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-}" "$@"
}

cp -a "$WINEPREFIX" "$work/services-prefix"
WINEPREFIX="$work/services-prefix" "$wine" "$build/bin/kivo-demo-services.exe" --port "$port" \
    --log-requests >"$work/services.log" 2>&1 &
services=$!
wait_for_services "$work/services.log" "$services"

as_user "$wine" "$work/kivo-launcher-setup.exe" /S >"$work/install.log" 2>&1 \
    || fail "the installer failed"
as_user "${wine%64}server" -w
installed="$prefix/drive_c/Program Files/Kivo launcher"
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kivo launcher"
for f in kivo-launcher.exe uninstall.exe Qt6Core.dll platforms/qwindows.dll \
         tls/qschannelbackend.dll libstdc++-6.dll; do
    [ -e "$installed/$f" ] || fail "$f is not installed"
done
cmp -s "$installed/kivo-launcher.exe" "$build/installer/stage/kivo-launcher.exe" \
    || fail "the installed program is not the staged one"
[ -e "$menu/Kivo launcher.lnk" ] || fail "no Start-menu entry"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KivoLauncher'
as_user "$wine" reg query "$key" /v UninstallString >"$work/reg.log" 2>&1 \
    || fail "no uninstall entry"
grep -q 'uninstall.exe' "$work/reg.log" || fail "the uninstall entry names no uninstaller"

# Program Files belongs to the machine: its user may not write there.
chown -R root:root "$installed"
chmod -R go-w "$installed"

home_win="$prefix/drive_c/users/$user"
config="$home_win/AppData/Roaming/kivo-launcher/Music configuration.ini"
documents="$home/documents"
as_user mkdir -p "$documents"
# Music off, as the user left it.
as_user mkdir -p "$(dirname "$config")"
printf '[Music configuration]\r\nconfiguration=0\r\n' | as_user tee "$config" >/dev/null
(cd "$documents" && as_user "$wine" "$installed/kivo-launcher.exe" >"$work/program.log" 2>&1) &
window=$(find_window 60 --class kivo-launcher.exe) || fail "the installed program shows no window"
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 950 ] && [ "$HEIGHT" = 650 ] || fail "the main window is ${WIDTH}x$HEIGHT"
click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-1}"; }

# 菜单, 设置, then 开启音乐: kept in %APPDATA%, and the song is asked for.
click $((X + 1 + 774)) $((Y + 1 + 17))
grep -q "GET /song/" "$work/services.log" && fail "music played before it was switched on"
click $((X + 950 - 200 + 1 + 60)) $((Y + 35 + 1 + 15)) 2
# The program's visible window of the settings' size.
window_of_size() {
    for w in $(xdotool search --onlyvisible --class kivo-launcher.exe 2>/dev/null || true); do
        eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
        [ "${WIDTH}x$HEIGHT" = "$1" ] && return 0
    done
    return 1
}
window_of_size 400x400 || fail "the settings window did not open"
click $((X + 1 + 116 + 39)) $((Y + 30 + 65 + 14)) 3
for _ in $(seq 50); do [ -e "$config" ] && break; sleep 0.2; done
grep -q "configuration=1" "$config" 2>/dev/null || fail "开启音乐 was not kept in $config"
[ ! -e "$installed/Music configuration.ini" ] || fail "the setting went beside the installed program"
for _ in $(seq 100); do grep -q "GET /song/" "$work/services.log" && break; sleep 0.2; done
grep -q "GET /song/" "$work/services.log" || fail "the music box's request did not reach the music site"

# The update, from the settings' 检测更新: the notes are fetched, no build,
# nothing written anywhere.
click $((X + 1 + 156 + 39)) $((Y + 30 + 156 + 14)) 4
window_of_size 500x250 || fail "the update window did not open"
for _ in $(seq 50); do grep -q "GET /kivo/jc.asp" "$work/services.log" && break; sleep 0.2; done
grep -q "GET /kivo/jc.asp" "$work/services.log" || fail "the update window fetched no notes"
! grep -q "GET /kivo/download/" "$work/services.log" || fail "the installed copy fetched a build"
[ ! -e "$installed/5update.bat" ] && [ ! -e "$installed/ZADUZI5.exe.tmp" ] \
    || fail "the update wrote into the installed folder"
[ -z "$(ls -A "$documents")" ] || fail "the update wrote into the working folder"
pkill -u "$user" -f kivo-launcher.exe || true
as_user "${wine%64}server" -w

# Uninstalling is the machine's business: the folder is handed back, as an
# elevated uninstaller would have it, and the uninstaller removes everything.
chown -R "$user:" "$installed"
as_user "$wine" "$installed/uninstall.exe" /S >"$work/uninstall.log" 2>&1 \
    || fail "the uninstaller failed"
# It runs on from a copy of itself: wait for every process of the prefix.
as_user "${wine%64}server" -w
[ ! -e "$installed" ] || fail "left behind: $(find "$installed" | head)"
[ ! -e "$menu" ] || fail "the Start-menu entry is left"
if as_user "$wine" reg query "$key" >/dev/null 2>&1; then fail "the uninstall entry is left"; fi
echo "installer: installed, ran from Program Files, uninstalled without a trace"
