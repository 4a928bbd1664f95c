#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Qt for 64-bit Windows (x86_64-w64-mingw32) from Debian's own qt6-base source package,
# the version of the installed qt6-base-dev, fetched from the suites of the running release
# (Debian 12 "bookworm": Qt 6.4.2; Debian 13 "trixie": Qt 6.8), with Debian's MinGW-w64
# compilers, and installs it into a cache folder outside the source tree. A later run finds it
# there and builds nothing.
#
# Only what the panel needs is built: Core, Gui, Widgets and Test, the windows and offscreen
# platform plugins, with Qt's bundled zlib, pcre2, libpng, freetype and harfbuzz. Debian's
# native Qt serves as the host tools (moc, rcc, uic).
#
# Prints the install prefix as its last line. The system's apt configuration is left alone:
# the source package is fetched through a private source list and package lists of its own.
#
# Environment: ORVANT_QT_MINGW_CACHE (where the cache lives), ORVANT_JOBS (parallel jobs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() {
    cat <<USAGE
Usage: scripts/qt-mingw.sh [--prefix | --check | --help]

Builds Qt for MinGW-w64 once from the running Debian release's qt6-base source, then reuses it.

  --prefix   only print where the build is (or would be) installed
  --check    exit 0 when this release's Qt can be built here; otherwise print why, on one
             line, and exit 1
  --help     show this text
USAGE
}

mode=build
case "$#:${1:-}" in
0:) ;;
1:--prefix) mode=prefix ;;
1:--check) mode=check ;;
1:-h | 1:--help)
    usage
    exit 0
    ;;
*)
    echo "qt-mingw.sh: unknown arguments: $*" >&2
    usage >&2
    exit 2
    ;;
esac

# The source of exactly the qt6-base-dev that is installed, whose host tools the build uses:
# "6.4.2+dfsg-10" is Qt 6.4.2.
debian_version="$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)"
qt_version="${debian_version%%+*}"
qt_version="${qt_version#*:}"
# shellcheck source=/dev/null
release="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || true)"
cache="${ORVANT_QT_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orvant-panel}"
prefix="$cache/qt-mingw-$qt_version"
work="$cache/qt-mingw-$qt_version-work"
jobs="${ORVANT_JOBS:-$(nproc)}"

# Why this release's Qt cannot be built here, or nothing.
unsupported() {
    if [ -z "$debian_version" ]; then
        echo "qt6-base-dev is not installed"
    elif [ -z "$multiarch" ]; then
        echo "dpkg-architecture (Debian package dpkg-dev) is not installed"
    else
        case "$release" in
        bookworm | trixie) ;;
        *) echo "no Qt for MinGW is known for the release '${release:-unknown}' (known: bookworm, trixie)" ;;
        esac
    fi
}
reason="$(unsupported)"
case "$mode" in
prefix)
    echo "$prefix"
    exit 0
    ;;
check)
    if [ -n "$reason" ]; then
        echo "$reason"
        exit 1
    fi
    exit 0
    ;;
esac
if [ -n "$reason" ]; then
    echo "qt-mingw.sh: $reason" >&2
    exit 1
fi

configure_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    "-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$multiarch/cmake"
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    # The host's pkg-config would offer Linux libraries to a Windows build.
    -DFEATURE_pkg_config=OFF
    # Debian's source package leaves out src/3rdparty/wintab, which tablet events need.
    -DFEATURE_tabletevent=OFF
    # Debian's patch for cross builds expects no Android deployment tool.
    -DFEATURE_androiddeployqt=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_opengl=OFF
    # The windows plugin would still load OpenGL dynamically (and does not build so).
    -DFEATURE_dynamicgl=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF
)
# The options are stored with the build: a cache made with other options is built again.
stamp="$prefix/.orvant-build"
wanted="$debian_version ${configure_options[*]}"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
    echo "Qt $qt_version for MinGW: using $prefix"
    echo "$prefix"
    exit 0
fi

rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/archives/partial"

# Debian's source package, through apt with a source list and state of its own.
cat >"$work/apt/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $release main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $release-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security $release-security main
LIST
apt_options=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt"
    -o "Dir::Cache::Archives=$work/apt/archives"
    -o APT::Get::Only-Source=true
    # The downloads go to a folder of this user, which apt's own sandbox user cannot write.
    -o "APT::Sandbox::User=$(id -un)"
)
apt-get "${apt_options[@]}" update -q
(cd "$work" && apt-get "${apt_options[@]}" source -q "qt6-base=$debian_version")
src="$work/qt6-base-$qt_version+dfsg"

cmake -S "$src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${configure_options[@]}"
cmake --build "$work/build" -j "$jobs"
cmake --install "$work/build" --strip

# The MinGW run time beside Qt's DLLs, as in Qt's own MinGW builds, so that one folder on the
# DLL search path serves and the zip takes all its DLLs from here (stripped of the debugging
# information that Debian's copies carry), and Qt's licences for those who ship it.
for runtime in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$(x86_64-w64-mingw32-g++-posix -print-file-name="$runtime")" "$prefix/bin/"
    x86_64-w64-mingw32-strip --strip-unneeded "$prefix/bin/$runtime"
done
mkdir -p "$prefix/licenses/qt"
cp "$src"/LICENSES/* "$prefix/licenses/qt/"
cp "$src/debian/copyright" "$prefix/licenses/qt/copyright"

echo "$wanted" >"$stamp"
rm -rf "$work"
echo "Qt $qt_version for MinGW: installed in $prefix"
echo "$prefix"
