#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite on a virtual
# display. With CI set, compiler warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# The whole program for 64-bit Windows, with Qt, libcurl and libsodium for
# Windows before it (long the first time, Qt the longest; see the README's
# Windows section; cached after that), builds in the background while the
# Linux builds and tests run, and is waited for before its suites. In a
# session of its own: the kernel shares the processors out per session, so
# it gets an equal share beside the Linux work and all of what the tests
# leave idle; and a failing run stops its compilers too.
windows_log=$(mktemp -t kivo-windows-program.XXXXXX)
setsid nice -n 19 scripts/windows-program.sh >"$windows_log" 2>&1 &
windows_program=$!
trap 'kill -- "-$windows_program" 2>/dev/null || true' EXIT
preset=default
[ -n "${CI:-}" ] && preset=ci
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
# The plain-C++ logic and the Windows adapters as 32-bit Windows programs.
cmake --preset win32 >/dev/null
cmake --build --preset win32
# The same programs for 64-bit Windows, tested at once under 64-bit Wine,
# which runs on every kernel: the 32-bit run below may not happen at all. A
# display of their own: the adapters' test shows timed message boxes.
cmake --preset win64-adapters >/dev/null
cmake --build --preset win64-adapters
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset win64-adapters

# A short, bounded fuzzing run of every fuzz target (clang's libFuzzer);
# new inputs go to a scratch folder, the saved corpus stays as it is.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
for target in build/fuzz/bin/fuzz_*; do
    name=$(basename "$target")
    scratch=$(mktemp -d)
    if ! "$target" -max_total_time="${KIVO_FUZZ_SECONDS:-20}" "$scratch" \
            "tests/fuzz/corpus/$name" >"build/fuzz/$name.log" 2>&1; then
        tail -40 "build/fuzz/$name.log"
        echo "test: $name failed (log above)" >&2
        exit 1
    fi
    echo "test: $name: $(tail -1 "build/fuzz/$name.log")"
    rm -rf "$scratch"
done

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
if [ -n "${CI:-}" ] || [ -n "${KIVO_SANITIZE_TOO:-}" ]; then
    scripts/sanitize.sh asan
fi

. scripts/env.sh
xvfb-run -a -s "-screen 0 1280x1024x24" \
    dbus-run-session -- scripts/with-desktop.sh ctest --preset "$preset" "$@"

# The whole program for 64-bit Windows (built above in the background) and
# its suites under 64-bit Wine, which runs on every kernel, on a display with
# a window manager.
started=$SECONDS
if ! wait "$windows_program"; then
    tail -200 "$windows_log" >&2
    echo "test: the Windows program did not build (log above)" >&2
    exit 1
fi
trap - EXIT
grep '^windows-deps:' "$windows_log" || true
echo "test: the Windows program was ready after waiting $((SECONDS - started)) s more"
xvfb-run -a -s "-screen 0 1280x1024x24" \
    dbus-run-session -- scripts/with-desktop.sh ctest --preset win64

# The Windows test programs under Wine, on a display of their own. 32-bit
# Wine needs a kernel that runs 32-bit programs; some machines boot with
# that switched off (ia32_emulation=off), and there no Windows test can run.
if wine --version >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset win32
else
    echo "test: Windows tests NOT RUN: this kernel runs no 32-bit programs," \
        "which 32-bit Wine needs (the Windows build itself was made above)" >&2
fi
