#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Kivo launcher.
# Does nothing when they are all present. Uses sudo when not run as root.
# Further package names given as arguments are installed too.
set -euo pipefail

packages=(
    # build, and clang with its libFuzzer runtime for the fuzz targets
    cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
    # Qt 6 with WebEngine (the module that backs the hidden browser boxes)
    qt6-base-dev qt6-qpa-plugins libgl-dev libxcb1-dev qt6-translations-l10n qt6-webengine-dev libqt6webenginecore6-bin
    # HTTP: the loopback services (cpp-httplib and what its library needs), fetch and update
    libcpp-httplib-dev libssl-dev zlib1g-dev libbrotli-dev libcurl4-openssl-dev libsodium-dev
    # fonts for the Chinese texts, and a headless display for tests
    fonts-wqy-microhei xvfb xauth dbus-daemon
    # drive and watch the real program from outside in the end-to-end tests
    xdotool procps
    # getfattr: what a saved file says of its origin
    attr
    # ss: which process holds a port a test needs
    iproute2
    # a real web server for the update's end-to-end test, and curl to ask it
    nginx-light curl
    # a real proxy server for the tests behind a proxy; it is started by the
    # tests alone, never as the system's service
    squid
    # a desktop's proxy settings naming a proxy script, read as a desktop
    # session reads them (GSettings, its settings service, and the proxy
    # library's modules for them and for the script)
    libglib2.0-bin gsettings-desktop-schemas dconf-service dbus-bin
    libproxy1-plugin-gsettings libproxy1-plugin-webkit
    # openssl: the hash of a test proxy's password
    openssl
    # a real window manager on that display, and xprop to read what it says
    openbox x11-utils
    # build the Debian package and check its desktop entry and AppStream data
    dpkg-dev desktop-file-utils appstream
    # the Windows adapters: mingw-w64 for 32-bit Windows, and 32-bit Wine (with
    # the X libraries its display driver uses) to run their tests; locales for
    # the Chinese locale that gives Wine code page 936; python3 for the test's server
    g++-mingw-w64-i686-posix wine wine32:i386 locales python3
    # the whole program for 64-bit Windows (Qt, libcurl and libsodium built
    # from Debian's sources by scripts/windows-deps.sh), run under 64-bit Wine
    g++-mingw-w64-x86-64-posix wine64 autoconf automake libtool
    libxrender1:i386 libxrandr2:i386 libxi6:i386 libxcursor1:i386 libxfixes3:i386
    libxinerama1:i386 libxcomposite1:i386
    # the Windows installer (makensis, with its 64-bit stubs); the Windows
    # program's icon made from its logo (python3-pil), read back (icoutils)
    nsis python3-pil icoutils
    # the Han readings the find strip's pinyin table is made from (Unihan)
    unicode-data
    # the accessibility bus and a real client of it, as a screen reader reads it
    at-spi2-core python3-pyatspi
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
    sudo="sudo"
fi
echo "install-deps: installing ${missing[*]}"
# 32-bit packages need the i386 architecture known to dpkg first.
if [[ " ${missing[*]}" == *":i386"* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
