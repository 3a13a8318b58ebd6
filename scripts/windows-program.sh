#!/usr/bin/env bash
# Builds the whole program for 64-bit Windows and its installer, after Qt,
# libcurl and libsodium for Windows (scripts/windows-deps.sh, which builds
# into the cache only what is missing there). The test command runs this in
# the background beside the Linux builds and tests, which leave the
# processors idle much of the time; its lines starting "windows-deps:" say
# what the dependencies took.
set -euo pipefail
cd "$(dirname "$0")/.."
deps_log=$(mktemp -t kivo-windows-deps.XXXXXX)
trap 'rm -f "$deps_log"' EXIT
if ! scripts/windows-deps.sh x86_64 >"$deps_log" 2>&1; then
    cat "$deps_log" >&2
    echo "windows-program: the Windows dependencies did not build (log above)" >&2
    exit 1
fi
grep '^windows-deps:' "$deps_log" || true
prefixes=$(tail -1 "$deps_log")
cmake --preset win64 -DKIVO_WINDOWS_PREFIXES="$prefixes" >/dev/null
cmake --build --preset win64
cmake --build --preset win64 --target installer
