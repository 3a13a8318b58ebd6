# Sourced by the Windows dependency builds: unpacks Debian's source of a
# package into a folder, as released upstream (Debian's own patches left
# out), without changing the machine's apt configuration: the source comes
# through a private sources list and lists folder made from the suites the
# machine already uses.
#   debian_source PACKAGE VERSION WORK     (unpacks into WORK/src)
debian_source() {
    local package="$1" version="$2" work="$3" list
    mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -f "$list" ] || continue
        sed 's/^Types: deb$/Types: deb-src/' "$list" >"$work/apt/sources.list.d/$(basename "$list")"
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$work/apt/sources.list.d/main.list"
    fi
    local apt_private=(-o Dir::Etc::SourceList=/dev/null
        -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
        -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache")
    apt-get "${apt_private[@]}" update -qq
    (cd "$work" && apt-get "${apt_private[@]}" source --download-only "$package=$version" >/dev/null)
    # apt checked the files against the signed suite; dpkg-source only unpacks.
    (cd "$work" && dpkg-source --skip-patches -x "${package}"_*.dsc src >/dev/null 2>&1)
}
