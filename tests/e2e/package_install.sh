#!/usr/bin/env bash
# The Debian package installs like a desktop program: built with CPack from
# this build, unpacked into a temporary root, its desktop entry and AppStream
# metadata valid, and the installed program starts on the display and finds
# its browser-engine module in the installed tree. Needs an X display.
#   package_install.sh BUILD-DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package_install: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 \
    || fail "cpack failed: $(tail -20 "$work/cpack.log")"
deb=$(ls "$work"/pkg/kivo-launcher_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6webenginewidgets6 libcurl4 qt6-qpa-plugins; do
    grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
app=io.kivo.launcher
for f in usr/bin/kivo-launcher usr/lib/kivo-launcher/kivo_browser_engine.so \
         "usr/share/applications/$app.desktop" "usr/share/metainfo/$app.metainfo.xml" \
         "usr/share/icons/hicolor/128x128/apps/$app.png"; do
    [ -e "$root/$f" ] || fail "$f is not in the package"
done
desktop-file-validate "$root/usr/share/applications/$app.desktop"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app.metainfo.xml" >/dev/null \
    || appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml"
ldd "$root/usr/bin/kivo-launcher" | grep -q "not found" && fail "unresolved libraries"
# The installed program loads nothing from the build tree.
if readelf -d "$root/usr/bin/kivo-launcher" | grep -E "RPATH|RUNPATH" | grep -qF "$build"; then
    fail "the program's library path points into the build tree"
fi

# Music on: the program navigates its music box at once, which loads the
# engine module, so the test sees the module found at its installed place.
printf '[Music configuration]\r\nconfiguration=1\r\n' >"$root/usr/bin/Music configuration.ini"
cd "$work"
"$root/usr/bin/kivo-launcher" >"$work/program.log" 2>&1 &
pid=$!
module="$root/usr/lib/kivo-launcher/kivo_browser_engine.so"
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || fail "the installed program ended: $(tail -20 "$work/program.log")"
    grep -qF "$module" "/proc/$pid/maps" && break
    sleep 0.1
done
grep -qF "$module" "/proc/$pid/maps" || fail "the installed module was not loaded"
timeout 30 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null \
    || fail "the installed program shows no window"
kill -0 "$pid" 2>/dev/null || fail "the installed program ended"
echo "package_install: $(basename "$deb") installs into a temporary root and starts"
