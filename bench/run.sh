#!/usr/bin/env bash
# Builds Kivo launcher and the benchmark programs in Release, runs every
# benchmark on loopback and a virtual display, and writes bench/RESULTS.md.
# Options go to bench/run.py (--runs N, --quick, --only-windows). A full run
# takes about 35 minutes (the memory with music on after ten minutes, ours
# and the reference, is twenty of them); --quick skips that figure.
# Where the Windows tool chain, Wine and the Windows builds of Qt, libcurl
# and libsodium are already in the cache (scripts/windows-deps.sh), the
# Windows rows run too, under 64-bit Wine; otherwise RESULTS.md says why not.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh python3 curl aria2 time libxtst-dev xdotool openbox
cmake --preset bench -DKIVO_UPDATE_PUBLIC_KEY=demo >/dev/null
cmake --build --preset bench

# The Windows builds are looked up, never made here (Qt alone takes many
# minutes): each is found under the key its script would give it.
cached() { # NAME-VERSION KEY-FILES...
    local name="$1" key
    shift
    key=$(cat "$@" | sha256sum | cut -c1-12)
    [ -f "${KIVO_CACHE:-/var/cache/kivo}/$name-$key/.complete" ]
}
windows=()
triple=x86_64-w64-mingw32
if ! command -v "$triple-g++-posix" >/dev/null || [ ! -x /usr/lib/wine/wine64 ] \
        || ! command -v makensis >/dev/null; then
    windows=(--windows-skipped "no mingw-w64 tool chain, 64-bit Wine or NSIS on this machine")
elif ! cached "qt-$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/+.*//')-$triple" \
            scripts/build-qt-windows.sh scripts/debian-source.sh cmake/qt-windows/*.patch \
        || ! cached "curl-$(dpkg-query -W -f='${Version}' libcurl4-openssl-dev | sed 's/-.*//')-$triple" \
            scripts/build-curl-windows.sh scripts/debian-source.sh cmake/toolchain-mingw.cmake \
        || ! cached "sodium-$(dpkg-query -W -f='${Version}' libsodium-dev | sed 's/-.*//')-$triple" \
            scripts/build-sodium-windows.sh scripts/debian-source.sh; then
    windows=(--windows-skipped "the Windows builds of Qt, libcurl and libsodium are not in the cache (scripts/windows-deps.sh x86_64 makes them)")
else
    echo "bench: the Windows rows run too, under 64-bit Wine" >&2
    prefixes=$(scripts/windows-deps.sh x86_64 | tail -1)
    curl_exe="$(scripts/build-curl-windows.sh x86_64 tool | tail -1)/bin/curl.exe"
    cmake --preset bench-windows -B "${KIVO_BENCH_WINDOWS_BUILD:-build/bench-windows}" \
        -DKIVO_WINDOWS_PREFIXES="$prefixes" -DKIVO_UPDATE_PUBLIC_KEY=demo >/dev/null
    cmake --build "${KIVO_BENCH_WINDOWS_BUILD:-build/bench-windows}"
    windows=(--windows-curl "$curl_exe")
fi
[ "${windows[0]}" = --windows-skipped ] && echo "bench: Windows rows skipped: ${windows[1]}" >&2

. scripts/env.sh
# A session bus, as a desktop has: without one Qt starts a bus of its own.
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- python3 bench/run.py \
    "${windows[@]}" "$@"
