#!/usr/bin/env bash
# Builds the panel with its tests and runs them all on Qt's offscreen platform (no display
# needed): first the debug build, then the same suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, leak checking on, and last the Windows build, tested under wine
# (test-windows.sh). Exits non-zero when anything fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=setup.sh
source "$root/scripts/setup.sh"
orvant_install_packages "$root"

cd "$root"
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

cmake --preset debug -DORVANT_WERROR=ON
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

# The sanitizer run. Options already in the environment come last and so win; tests that need
# their own ASAN_OPTIONS (the umockdev preload) set them in their CTest environment.
# Leaks inside Qt's and the system's own libraries are suppressed in tests/lsan.supp.
export ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cmake --preset asan -DORVANT_WERROR=ON
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# The Windows build: Qt for MinGW from Debian's source, the panel cross-built, its tests under
# wine, and the zip.
"$root/scripts/test-windows.sh"
