#!/usr/bin/env bash
# Builds Kivo launcher and the benchmark programs in Release, runs every
# benchmark on loopback and a virtual display, and writes bench/RESULTS.md.
# Options go to bench/run.py (--runs N, --quick). A full run takes about 35
# minutes (the memory with music on after ten minutes, ours and the
# reference, is twenty of them); --quick skips that figure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh python3 curl aria2 time
cmake --preset bench -DKIVO_UPDATE_PUBLIC_KEY=demo >/dev/null
cmake --build --preset bench

. scripts/env.sh
# A session bus, as a desktop has: without one Qt starts a bus of its own.
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- python3 bench/run.py "$@"
