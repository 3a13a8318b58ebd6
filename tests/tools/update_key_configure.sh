#!/usr/bin/env bash
# A release build never trusts a key nobody chose: without a key it does
# not configure unless the demo key is asked for by name, and a malformed
# key is refused; the form kivo-update-tool keygen prints is taken.
set -uo pipefail
src="$1"
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
configure() {
    rm -rf "$build"/*
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVO_BUILD_TESTS=OFF "$@" \
        >"$build.log" 2>&1
}
expect() { # expect ok|fail "what" args...
    local want=$1 what=$2
    shift 2
    if configure "$@"; then got=ok; else got=fail; fi
    if [ "$got" != "$want" ]; then
        echo "update key: $what: configure said $got, expected $want"
        tail -5 "$build.log"
        exit 1
    fi
}
expect fail "no key" -DKIVO_UPDATE_PUBLIC_KEY=
grep -q "KIVO_UPDATE_PUBLIC_KEY is not set" "$build.log" || { echo "no reason given"; exit 1; }
expect ok "the demo key by name" -DKIVO_UPDATE_PUBLIC_KEY=demo
expect fail "a base64 key" -DKIVO_UPDATE_PUBLIC_KEY=q83vEjRWeJCrze8SNFZ4kKvN7xI0VniQq83vEjRWeJA=
expect fail "63 digits" -DKIVO_UPDATE_PUBLIC_KEY=$(printf 'a%.0s' $(seq 63))
expect ok "64 digits, upper case" -DKIVO_UPDATE_PUBLIC_KEY=$(printf 'AB%.0s' $(seq 32))
grep -q '"abab' "$build/generated/kivo_build_config.h" || { echo "key not taken as given"; exit 1; }
rm -f "$build.log"
echo "update key checked at configure time"
