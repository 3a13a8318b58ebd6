#!/usr/bin/env bash
# Builds Qt for Windows as static libraries (only what the program uses) from Debian's qt6-base
# source of the installed Qt version, cross-compiled with mingw-w64, and
# installs it into a cache outside the clone, keyed by version, architecture
# and a hash of this script and our patches. A second run finds it there and
# takes seconds. Prints the install prefix on its last line.
#
#   scripts/build-qt-windows.sh x86_64|i686
#
# KIVO_CACHE (default /var/cache/kivo) is where the cache lives. The
# machine's apt configuration is not changed: the source comes through a
# private sources list and lists folder.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/debian-source.sh
arch="${1:?usage: build-qt-windows.sh x86_64|i686}"
case "$arch" in
x86_64) processor=AMD64 ;;
i686) processor=x86 ;;
*) echo "build-qt-windows: no such architecture: $arch" >&2; exit 2 ;;
esac
triple="$arch-w64-mingw32"
scripts/install-deps.sh "g++-mingw-w64-${arch//_/-}-posix" dpkg-dev

version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream=${version%%+*}
key=$(cat scripts/build-qt-windows.sh scripts/debian-source.sh cmake/qt-windows/*.patch | sha256sum | cut -c1-12)
cache="${KIVO_CACHE:-/var/cache/kivo}"
prefix="$cache/qt-$upstream-$triple-$key"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work="$cache/qt-$upstream-$triple-$key.work"
rm -rf "$work"
debian_source qt6-base "$version" "$work"
for patch in cmake/qt-windows/*.patch; do
    patch -d "$work/src" -p1 <"$patch" >/dev/null
done

cat >"$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR $processor)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

# Static libraries, so that the program is one .exe (the compiler's runtime
# linked in too: static_runtime). Core, Gui, Widgets, Network (Schannel),
# Test and the windows platform plugin; no OpenGL (dynamic OpenGL stays on
# with FEATURE_opengl alone and fails late in qwindowswindow.cpp), D-Bus,
# SQL, printing, examples or tests; no tablet events (Debian's source leaves
# out the wintab header they need).
# Left out because the program never uses them (cheaper builds): FreeType
# (DirectWrite and GDI draw on Windows), the GIF and JPEG readers (the
# program's pictures are PNG and ICO), widgets and dialogues no window of
# ours has, the network-information backend. What the program does use is
# named ON, so that configure fails rather than leave it out quietly.
left_out=(freetype gif jpeg networklistmanager calendarwidget datetimeedit dial
    lcdnumber mdiarea fontcombobox fontdialog colordialog wizard undoview
    keysequenceedit graphicsview columnview toolbox splashscreen
    syntaxhighlighter errormessage datawidgetmapper tablewidget)
kept=(filedialog messagebox progressdialog inputdialog combobox lineedit
    textedit progressbar stackedwidget accessibility localserver
    style-windowsvista)
features=()
for f in "${left_out[@]}"; do features+=("-DFEATURE_${f//-/_}=OFF"); done
for f in "${kept[@]}"; do features+=("-DFEATURE_${f//-/_}=ON"); done
cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="$(dirname "$(dirname "$(find /usr/lib -path '*/cmake/Qt6HostInfo/Qt6HostInfoConfig.cmake' | head -1)")")" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DFEATURE_static_runtime=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_opengl=OFF -DINPUT_opengl=no \
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_schannel=ON -DFEATURE_openssl=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_libpng=OFF \
    "${features[@]}" \
    >"$work/configure.log" 2>&1 || { tail -40 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" --parallel "$(nproc)" >"$work/build.log" 2>&1 \
    || { grep -m5 -B2 -A10 'error' "$work/build.log" >&2 || tail -40 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1
# What each object took to build, for measuring what a feature costs.
cp "$work/build/.ninja_log" "$prefix/build-times.ninja_log"
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
