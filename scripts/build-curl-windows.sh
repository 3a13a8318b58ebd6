#!/usr/bin/env bash
# Builds libcurl for Windows (HTTP and FTP over Schannel, the system's TLS)
# from Debian's source of the installed version with Debian's patches (its
# security fixes among them), cross-compiled with mingw-w64 as a static
# library, into a cache outside the clone keyed by version, architecture and
# a hash of this script. A second run finds it there. Prints the install
# prefix on its last line.
#
# With "tool", it builds the curl tool instead, curl.exe, from the same
# source, patches and options, linked against that static library into one
# file as our program is: the benchmarks compare the update transfer with it
# on equal terms under Wine. It prints the folder holding bin/curl.exe.
#
#   scripts/build-curl-windows.sh x86_64|i686 [tool]
#
# KIVO_CACHE (default /var/cache/kivo) is where the cache lives; the
# machine's apt configuration is not changed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/debian-source.sh
usage="usage: build-curl-windows.sh x86_64|i686 [tool]"
arch="${1:?$usage}"
case "$arch" in
x86_64 | i686) ;;
*) echo "build-curl-windows: no such architecture: $arch" >&2; exit 2 ;;
esac
tool="${2:-}"
case "$tool" in
'' | tool) ;;
*) echo "$usage" >&2; exit 2 ;;
esac
triple="$arch-w64-mingw32"
scripts/install-deps.sh "g++-mingw-w64-${arch//_/-}-posix" dpkg-dev libcurl4-openssl-dev

version=$(dpkg-query -W -f='${Version}' libcurl4-openssl-dev)
upstream=${version%%-*}
key=$(cat scripts/build-curl-windows.sh scripts/debian-source.sh cmake/toolchain-mingw.cmake \
    | sha256sum | cut -c1-12)
cache="${KIVO_CACHE:-/var/cache/kivo}"
prefix="$cache/curl${tool:+-tool}-$upstream-$triple-$key"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work="$prefix.work"
rm -rf "$work"
debian_source curl "$version" "$work"
# Debian's patches: the security fixes of the installed version.
while read -r patch _; do
    case "$patch" in '' | \#*) continue ;; esac
    patch -d "$work/src" -p1 <"$work/src/debian/patches/$patch" >/dev/null
done <"$work/src/debian/patches/series"

options=(-DBUILD_CURL_EXE=OFF)
targets=()
if [ -n "$tool" ]; then
    options=(-DBUILD_CURL_EXE=ON -DCMAKE_EXE_LINKER_FLAGS="-static -static-libgcc")
    targets=(--target curl)
fi
cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw.cmake" -DKIVO_MINGW_ARCH="$arch" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_ZLIB=OFF \
    -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=ON \
    -DCURL_DISABLE_LDAP=ON -DENABLE_UNICODE=ON "${options[@]}" \
    >"$work/configure.log" 2>&1 || { tail -40 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" --parallel "$(nproc)" "${targets[@]}" >"$work/build.log" 2>&1 \
    || { grep -m5 -B2 -A10 'error' "$work/build.log" >&2 || tail -40 "$work/build.log" >&2; exit 1; }
if [ -n "$tool" ]; then
    mkdir -p "$prefix/bin"
    cp "$work/build/src/curl.exe" "$prefix/bin/"
else
    cmake --install "$work/build" >"$work/install.log" 2>&1
fi
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
