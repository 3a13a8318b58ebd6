# Helpers the end-to-end scripts share; sourced. The sourcing script
# defines fail MESSAGE, which reports and exits.

# Every process below pid $1 (the engine's helpers, for one).
descendants() {
    ps -e -o pid=,ppid= | awk -v top="$1" '
        { parent[$1] = $2 }
        END { for (p in parent) for (q = parent[p]; q > 1; q = parent[q]) if (q == top) { print p; break } }'
}

# Every process working in folder $1: a program started there and whatever
# it started, an update's script and the new copy that script starts too.
working_in() {
    local p
    for p in $(pgrep -f . || true); do
        if [ "$p" != $$ ] && [ "$(readlink "/proc/$p/cwd" 2>/dev/null)" = "$1" ]; then
            echo "$p"
        fi
    done
}

# Ends everything working in folder $1 (see working_in), again until
# nothing is left: a script may start a copy as it is being ended.
end_working_in() {
    local left
    for _ in $(seq 50); do
        left=$(working_in "$1")
        [ -z "$left" ] && return 0
        kill -9 $left 2>/dev/null || true
        sleep 0.1
    done
}

# The port is waited for, a bounded time, when an earlier test's server is
# still going away; a port that stays taken is named with its holder.
wait_for_free_port() {
    for _ in $(seq 100); do
        [ -z "$(ss -Hltn "sport = :$1")" ] && return 0
        sleep 0.1
    done
    fail "port $1 is still taken: $(ss -Hltnp "sport = :$1")"
}

# Waits for the demo services (pid $2, writing to log $1) to say they
# listen. They read and sign the whole program first, which for a
# sanitised build on a busy machine takes several seconds: the wait is
# long, but ends at once when they gave up.
wait_for_services() {
    for _ in $(seq 600); do
        grep -q listening "$1" && return 0
        kill -0 "$2" 2>/dev/null || fail "the demo services ended: $(cat "$1")"
        sleep 0.1
    done
    fail "the demo services did not start within 60 s: $(cat "$1")"
}

# The first visible window matching xdotool search's criteria ($2...) that
# still answers, within $1 seconds. Wine makes and drops helper windows as a
# program starts; one that vanishes while xdotool reads it ends that search
# with BadWindow, so the search is made again rather than trusted once.
find_window() {
    local until=$((SECONDS + $1)) w
    shift
    while [ "$SECONDS" -lt "$until" ]; do
        for w in $(xdotool search --onlyvisible "$@" 2>/dev/null || true); do
            if xdotool getwindowgeometry "$w" >/dev/null 2>&1; then
                echo "$w"
                return 0
            fi
        done
        sleep 0.2
    done
    return 1
}

# A user of the script's own under folder $1: the program keeps its feed,
# settings and data there, never in the home of whoever runs the tests.
home_in() {
    export HOME="$1/home" XDG_CONFIG_HOME="$1/home/.config" XDG_CACHE_HOME="$1/home/.cache" \
        XDG_DATA_HOME="$1/home/.local/share"
    mkdir -p "$HOME"
}
