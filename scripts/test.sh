#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite on a virtual
# display. With CI set, compiler warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
preset=default
[ -n "${CI:-}" ] && preset=ci
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"

. scripts/env.sh
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
    dbus-run-session -- ctest --preset "$preset" "$@"
