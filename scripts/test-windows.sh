#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows leg of the tests: Qt for MinGW (built once by qt-mingw.sh, then taken from its
# cache), the panel cross-built for 64-bit Windows, its tests run under wine (among them the
# installer installed, upgraded and removed, and the real window driven on an X server of
# the leg's own), and the zip and the installer for Windows users made in
# build/windows/package. Called by test.sh; exits non-zero when anything fails. Prints how
# long each step took.
# On a release for which qt-mingw.sh knows no Qt, the leg is skipped with one line saying why.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${ORVANT_JOBS:-$(nproc)}"

step_started=$SECONDS
step_done() {
    echo "test-windows.sh: $1 in $((SECONDS - step_started)) s"
    step_started=$SECONDS
}

if ! reason="$("$root/scripts/qt-mingw.sh" --check)"; then
    echo "test-windows.sh: the Windows leg is skipped: $reason"
    exit 0
fi
"$root/scripts/qt-mingw.sh"
ORVANT_QT_MINGW="$("$root/scripts/qt-mingw.sh" --prefix)"
export ORVANT_QT_MINGW
step_done "Qt for MinGW"

cmake --preset windows
cmake --build --preset windows -j "$jobs"
step_done "cross-build"

# One wine server for the whole run, kept alive between the tests (-p), and the prefix brought
# up to date before CTest starts: otherwise wine's own services, started with the first test,
# inherit CTest's output pipe and hold it open. The prefix is the one the tests use
# (ORVANT_WINEPREFIX of cmake/wine.cmake).
export WINEPREFIX="$root/build/windows/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko installer prompts when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k || true' EXIT
# wine's services outlive wineboot: their output goes to a file, not to whoever reads ours.
/usr/lib/wine/wine64 wineboot -u >"$root/build/windows/wineboot.log" 2>&1 </dev/null
step_done "wine prefix"

ctest --preset windows -j "$jobs"
step_done "tests under wine"

cpack --config build/windows/CPackConfig.cmake -B build/windows/package
step_done "zip and installer"
