#!/usr/bin/env bash
# Changing KIVO_DEMO_PORT in an existing build folder moves every address
# derived from it; an address the packager set stays.
set -euo pipefail
src="$1"
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

cmake -S "$src" -B "$build" -G Ninja -DKIVO_BUILD_TESTS=OFF -DKIVO_UPDATE_PUBLIC_KEY=demo -DKIVO_DEMO_PORT=19100 \
    -DKIVO_SHARE_SITE=http://share.example.net >/dev/null
[ "$(value KIVO_SOFTWARE_FILE_SERVER)" = "http://127.0.0.1:19100" ] || { echo "first: $(value KIVO_SOFTWARE_FILE_SERVER)"; exit 1; }

cmake -S "$src" -B "$build" -DKIVO_DEMO_PORT=19200 >/dev/null
for name in KIVO_SOFTWARE_FILE_SERVER KIVO_UPDATE_BASE_ADDRESS KIVO_VIDEO_SITE_ADDRESSES; do
    got=$(value "$name")
    case "$got" in
        *19100*|"") echo "$name still on the old port: $got"; exit 1 ;;
        *19200*|*1921[0-9]*) ;;
        *) echo "$name: $got"; exit 1 ;;
    esac
done
[ "$(value KIVO_SHARE_SITE)" = "http://share.example.net" ] || { echo "packager's value lost: $(value KIVO_SHARE_SITE)"; exit 1; }
echo "demo port follows a reconfigure"
