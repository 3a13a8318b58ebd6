#!/usr/bin/env bash
# Puts the single-header cpp-httplib from Debian's source of the installed
# version (Debian's package ships it split and built for Linux) into a
# cache outside the clone, for the Windows build of the loopback services
# the Windows test suites start. Prints the prefix on its last line.
#
#   scripts/httplib-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/debian-source.sh
scripts/install-deps.sh dpkg-dev libcpp-httplib-dev

version=$(dpkg-query -W -f='${Version}' libcpp-httplib-dev)
upstream=${version%%+*}
key=$(cat scripts/httplib-windows.sh scripts/debian-source.sh | sha256sum | cut -c1-12)
cache="${KIVO_CACHE:-/var/cache/kivo}"
prefix="$cache/httplib-$upstream-$key"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
work="$prefix.work"
rm -rf "$work"
debian_source cpp-httplib "$version" "$work"
mkdir -p "$prefix/include"
cp "$work/src/httplib.h" "$prefix/include/"
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
