#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs the
# whole suite on a virtual display (the test command runs this in CI).
#   scripts/sanitize.sh          ASan + UBSan, every test
#   scripts/sanitize.sh tsan     ThreadSanitizer, the transfer, fetch, update and exit tests
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-asan}"
scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
. scripts/env.sh
# Inside the browser engine (not built by us) a new/delete size mismatch is
# reported on every start; leaks of libraries we do not build are listed in
# the suppressions.
export ASAN_OPTIONS="detect_leaks=1:new_delete_type_mismatch=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# die_after_fork=0: the tests start helper programs (QProcess forks a
# multi-threaded process), which ThreadSanitizer otherwise refuses outright.
export TSAN_OPTIONS="halt_on_error=1:die_after_fork=0:suppressions=$PWD/tests/sanitizers/tsan.supp"
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
    scripts/with-desktop.sh ctest --preset "$preset"
