#!/usr/bin/env bash
# Builds (or finds in the cache) what the Windows program is built against:
# Qt, libcurl and libsodium for ARCH, and the loopback server's header for
# its test suites. Prints their prefixes as one CMake list on its last line,
# for -DKIVO_WINDOWS_PREFIXES=.
#
#   scripts/windows-deps.sh x86_64|i686
set -euo pipefail
cd "$(dirname "$0")/.."
arch="${1:?usage: windows-deps.sh x86_64|i686}"
prefixes=()
for step in "build-qt-windows.sh $arch" "build-curl-windows.sh $arch" \
        "build-sodium-windows.sh $arch" "httplib-windows.sh"; do
    started=$SECONDS
    # shellcheck disable=SC2086 # the step is a script and its argument
    prefix=$(scripts/$step | tail -1)
    echo "windows-deps: ${step%% *}: $prefix ($((SECONDS - started)) s)" >&2
    prefixes+=("$prefix")
done
(IFS=';'; echo "${prefixes[*]}")
