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
# The program is one file: nothing beside it but its uninstaller.
[ "$(ls "$installed" | sort | tr '\n' ' ')" = "kivo-launcher.exe uninstall.exe " ] \
    || fail "installed: $(ls "$installed" | tr '\n' ' ')"
cmp -s "$installed/kivo-launcher.exe" "$build/installer/stage/kivo-launcher.exe" \
    || fail "the installed program is not the staged one"
[ -e "$menu/Kivo launcher.lnk" ] || fail "no Start-menu entry"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KivoLauncher'
as_user "$wine" reg query "$key" /v UninstallString >"$work/reg.log" 2>&1 \
    || fail "no uninstall entry"
grep -q 'uninstall.exe' "$work/reg.log" || fail "the uninstall entry names no uninstaller"
# The entry is complete: publisher, version, icon, size and a help link.
entry() {
    # reg writes in the console's code page (936 here).
    as_user "$wine" reg query "$key" /v "$1" 2>/dev/null | iconv -f GB18030 -t UTF-8 \
        | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"
}
version=$(sed -n 's/^project(KivoLauncher VERSION \([0-9.]*\).*/\1/p' \
    "$(dirname "$0")/../../CMakeLists.txt")
[ "$(entry Publisher)" = "Kivo launcher 的开发者" ] || fail "the entry's publisher: '$(entry Publisher)'"
[ "$(entry DisplayVersion)" = "$version" ] || fail "the entry's version: '$(entry DisplayVersion)'"
[ "$(entry DisplayIcon)" = 'C:\Program Files\Kivo launcher\kivo-launcher.exe,0' ] \
    || fail "the entry's icon: '$(entry DisplayIcon)'"
size_kb=$(( $(stat -c %s "$installed/kivo-launcher.exe") / 1024 ))
[ $(( $(entry EstimatedSize) )) -ge "$size_kb" ] || fail "the entry's size: '$(entry EstimatedSize)'"
[[ "$(entry HelpLink)" == http* ]] || fail "the entry's help link: '$(entry HelpLink)'"

# The installed program carries its icon at the sizes Windows asks for and
# its version information.
wrestool -x -t 14 "$installed/kivo-launcher.exe" >"$work/icon.ico" 2>/dev/null \
    || fail "the program has no icon"
sizes=$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
for n in 16 24 32 48 256; do
    [[ " $sizes" == *" $n "* ]] || fail "the icon has no $n px image (it has: $sizes)"
done
wrestool -x --raw -t 16 "$installed/kivo-launcher.exe" >"$work/version.res" 2>/dev/null \
    || fail "the program has no version information"
# Its strings are UTF-16, each on a 16-bit boundary.
python3 -c 'import sys; print(open(sys.argv[1], "rb").read().decode("utf-16-le", "replace"))' \
    "$work/version.res" >"$work/version.txt"
for want in "Kivo launcher" "$version" "kivo-launcher.exe"; do
    grep -qF "$want" "$work/version.txt" || fail "the version information lacks '$want'"
done

# While the installed program runs, neither setup nor the uninstaller
# touches a file: both see it and, run silently, end at once (setup with
# exit code 3), leaving the program, its uninstaller and entry as they are.
(cd "$home" && as_user "$wine" "$installed/kivo-launcher.exe" >"$work/running.log" 2>&1) &
find_window 60 --class kivo-launcher.exe >/dev/null || fail "the installed program shows no window"
sleep 1
code=0
as_user "$wine" "$work/kivo-launcher-setup.exe" /S >"$work/reinstall.log" 2>&1 || code=$?
[ "$code" = 3 ] || fail "setup over the running program ended with $code, not 3"
as_user "$wine" "$installed/uninstall.exe" /S >"$work/uninstall-running.log" 2>&1 || true
for _ in $(seq 20); do sleep 0.5; done # its copy of itself has had its time
[ -e "$installed/kivo-launcher.exe" ] && [ -e "$installed/uninstall.exe" ] \
    || fail "the uninstaller removed files of the running program"
as_user "$wine" reg query "$key" >/dev/null 2>&1 || fail "the uninstaller removed the running program's entry"
pkill -u "$user" -f kivo-launcher.exe || true
as_user "${wine%64}server" -w
# Its window is gone before the next start looks for one.
for _ in $(seq 50); do
    xdotool search --onlyvisible --class kivo-launcher.exe >/dev/null 2>&1 || break
    sleep 0.2
done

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
# The user's browser, as Wine starts it for an address: it notes what it
# was asked to open.
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened.txt"\n' "$home" >"$home/browser.sh"
chmod 755 "$home/browser.sh"
as_user "$wine" reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /t REG_SZ \
    /d "$home/browser.sh" /f >/dev/null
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

# Its 更新 offers the download page instead (是, with Enter); what the browser
# is given is a program that runs by itself, as one downloaded alone would.
click $((X + 1 + 199 + 38)) $((Y + 30 + 178 + 13)) 2
xdotool key Return
for _ in $(seq 50); do [ -s "$home/opened.txt" ] && break; sleep 0.2; done
address=$(head -1 "$home/opened.txt" 2>/dev/null) || true
[ -n "$address" ] || fail "the installed copy's 更新 opened no address"
pkill -u "$user" -f kivo-launcher.exe || true
as_user "${wine%64}server" -w
fetched="$home/fetched"
as_user mkdir -p "$fetched"
as_user curl -sf -o "$fetched/kivo-launcher.exe" "$address" || fail "$address gave nothing"
(cd "$fetched" && as_user "$wine" "$fetched/kivo-launcher.exe" >"$work/fetched.log" 2>&1) &
find_window 60 --class kivo-launcher.exe >/dev/null \
    || fail "the program from $address shows no window: $(cat "$work/fetched.log")"
[ "$(ls "$fetched")" = "kivo-launcher.exe" ] || fail "the download is more than one file"
pkill -u "$user" -f kivo-launcher.exe || true
as_user "${wine%64}server" -w

# Uninstalling is the machine's business: the folder is handed back, as an
# elevated uninstaller would have it, and the uninstaller removes everything
# of the program's, its caches too, but not the user's setting.
chown -R "$user:" "$installed"
cache="$home_win/AppData/Local/kivo-launcher/cache"
as_user mkdir -p "$cache/feed" && echo x | as_user tee "$cache/feed/entry" >/dev/null
as_user "$wine" "$installed/uninstall.exe" /S >"$work/uninstall.log" 2>&1 \
    || fail "the uninstaller failed"
# It runs on from a copy of itself: wait for every process of the prefix.
as_user "${wine%64}server" -w
[ ! -e "$installed" ] || fail "left behind: $(find "$installed" | head)"
[ ! -e "$menu" ] || fail "the Start-menu entry is left"
if as_user "$wine" reg query "$key" >/dev/null 2>&1; then fail "the uninstall entry is left"; fi
[ ! -e "$cache" ] || fail "the cache is left: $(find "$cache" | head -3)"
grep -q "configuration=1" "$config" || fail "the user's music setting went with the program"
echo "installer: installed, ran from Program Files, its update link ($address) gave a program that runs, uninstalled without a trace"
