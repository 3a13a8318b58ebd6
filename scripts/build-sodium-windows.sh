#!/usr/bin/env bash
# Builds libsodium for Windows from Debian's source of the installed
# version, cross-compiled with mingw-w64, into a cache outside the clone
# keyed by version, architecture and a hash of this script. A second run
# finds it there. Prints the install prefix on its last line.
#
#   scripts/build-sodium-windows.sh x86_64|i686
#
# KIVO_CACHE (default /var/cache/kivo) is where the cache lives; the
# machine's apt configuration is not changed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/debian-source.sh
arch="${1:?usage: build-sodium-windows.sh x86_64|i686}"
case "$arch" in
x86_64 | i686) ;;
*) echo "build-sodium-windows: no such architecture: $arch" >&2; exit 2 ;;
esac
triple="$arch-w64-mingw32"
scripts/install-deps.sh "g++-mingw-w64-${arch//_/-}-posix" dpkg-dev libsodium-dev \
    autoconf automake libtool

version=$(dpkg-query -W -f='${Version}' libsodium-dev)
upstream=${version%%-*}
key=$(cat scripts/build-sodium-windows.sh scripts/debian-source.sh | sha256sum | cut -c1-12)
cache="${KIVO_CACHE:-/var/cache/kivo}"
prefix="$cache/sodium-$upstream-$triple-$key"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work="$prefix.work"
rm -rf "$work"
debian_source libsodium "$version" "$work"

# Debian's source is the repository's: its configure script is made here.
(cd "$work/src" && autoreconf -fi >"$work/autoreconf.log" 2>&1) \
    || { tail -30 "$work/autoreconf.log" >&2; exit 1; }
# A static library: the program's folder needs no DLL of it.
(cd "$work/src" && ./configure --host="$triple" --prefix="$prefix" --disable-shared \
    --enable-static CC="$triple-gcc-posix" >"$work/configure.log" 2>&1) \
    || { tail -30 "$work/configure.log" >&2; exit 1; }
make -C "$work/src" -j"$(nproc)" >"$work/build.log" 2>&1 || { tail -30 "$work/build.log" >&2; exit 1; }
make -C "$work/src" install >"$work/install.log" 2>&1
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
