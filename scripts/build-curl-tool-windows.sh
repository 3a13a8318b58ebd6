#!/usr/bin/env bash
# Builds the curl tool, curl.exe, for Windows from the same Debian source,
# patches and options as the libcurl the program links
# (scripts/build-curl-windows.sh), so that the benchmarks compare the update
# transfer with curl on equal terms under Wine: one static .exe, Schannel,
# the same library inside. Cached outside the clone, keyed by version,
# architecture and a hash of both scripts. Prints the folder holding
# bin/curl.exe on its last line.
#
#   scripts/build-curl-tool-windows.sh x86_64|i686
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/debian-source.sh
arch="${1:?usage: build-curl-tool-windows.sh x86_64|i686}"
case "$arch" in
x86_64 | i686) ;;
*) echo "build-curl-tool-windows: no such architecture: $arch" >&2; exit 2 ;;
esac
triple="$arch-w64-mingw32"
scripts/install-deps.sh "g++-mingw-w64-${arch//_/-}-posix" dpkg-dev libcurl4-openssl-dev

version=$(dpkg-query -W -f='${Version}' libcurl4-openssl-dev)
upstream=${version%%-*}
key=$(cat scripts/build-curl-tool-windows.sh scripts/build-curl-windows.sh \
    scripts/debian-source.sh cmake/toolchain-mingw.cmake | sha256sum | cut -c1-12)
cache="${KIVO_CACHE:-/var/cache/kivo}"
prefix="$cache/curl-tool-$upstream-$triple-$key"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work="$prefix.work"
rm -rf "$work"
debian_source curl "$version" "$work"
while read -r patch _; do
    case "$patch" in '' | \#*) continue ;; esac
    patch -d "$work/src" -p1 <"$work/src/debian/patches/$patch" >/dev/null
done <"$work/src/debian/patches/series"

# build-curl-windows.sh's options, with the tool built (and linked against
# the static library, so the tool is one file as our program is).
cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw.cmake" -DKIVO_MINGW_ARCH="$arch" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=ON -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_ZLIB=OFF \
    -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=ON \
    -DCURL_DISABLE_LDAP=ON -DENABLE_UNICODE=ON \
    -DCMAKE_EXE_LINKER_FLAGS="-static -static-libgcc" \
    >"$work/configure.log" 2>&1 || { tail -40 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" --parallel "$(nproc)" --target curl >"$work/build.log" 2>&1 \
    || { grep -m5 -B2 -A10 'error' "$work/build.log" >&2 || tail -40 "$work/build.log" >&2; exit 1; }
mkdir -p "$prefix/bin"
cp "$work/build/src/curl.exe" "$prefix/bin/"
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
