#!/usr/bin/env bash
# Runs a Windows suite under Wine with a real proxy beside it: Debian's squid
# on a loopback port, caching nothing, resolving files.kivo.test and
# update.kivo.test to 127.0.0.1 from a hosts file of its own (the names the
# suites use; nothing else resolves them). A program under Wine cannot start
# a Linux one, so the proxy is started here and named to the suite by
# KIVO_TEST_PROXY_PORT and KIVO_TEST_PROXY_LOG (the access log, as the
# Windows side reaches it).
#   with_proxy.sh COMMAND [ARGUMENT...]
set -euo pipefail
squid=$(command -v squid || echo /usr/sbin/squid)
[ -x "$squid" ] || { echo "with_proxy: squid is not installed" >&2; exit 1; }
work=$(mktemp -d -t kivo-winproxy.XXXXXX)
chmod 0777 "$work" # squid, started as root, drops to its own user
proxy_pid=""
cleanup() {
    if [ -n "$proxy_pid" ]; then
        kill "$proxy_pid" 2>/dev/null || true
        # Bounded: a proxy that lingers is ended, never waited for.
        for _ in $(seq 50); do
            kill -0 "$proxy_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$proxy_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf '127.0.0.1 files.kivo.test\n127.0.0.1 update.kivo.test\n' >"$work/hosts"
cat >"$work/squid.conf" <<CONF
http_port 127.0.0.1:$port
hosts_file $work/hosts
dns_nameservers 127.0.0.1
access_log stdio:$work/access.log
cache_log $work/cache.log
pid_filename $work/squid.pid
coredump_dir $work
cache deny all
cache_mem 8 MB
pinger_enable off
strip_query_terms off
shutdown_lifetime 0 seconds
http_access allow localhost
http_access deny all
CONF
touch "$work/access.log"
chmod 0666 "$work/access.log"
# Its output to a file of its own: a helper it leaves behind must not hold
# the test's output open.
"$squid" -N -f "$work/squid.conf" </dev/null >"$work/squid.out" 2>&1 &
proxy_pid=$!
for _ in $(seq 100); do
    python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
    sleep 0.2
done
export KIVO_TEST_PROXY_PORT="$port"
export KIVO_TEST_PROXY_LOG="Z:${work//\//\\}\\access.log"
"$@"
