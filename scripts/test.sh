#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the panel with its tests and runs them all on Qt's offscreen platform (no display
# needed): first the debug build with warnings as errors (the ci preset), then the same suite
# built with AddressSanitizer and UndefinedBehaviorSanitizer (the asan preset), leak checking
# on; then the kernel leg (test-kernel.sh: the ci build against Debian's own kernel and its
# ftdi_sio driver, booted under QEMU with QEMU's emulated FTDI chip); on Debian 12, then the
# same in a fresh Debian 13 root (test-debian13.sh); and last the Windows build, tested under
# wine (test-windows.sh). On Debian 13 the Linux legs run natively and there is no other root.
# Exits non-zero when anything fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=setup.sh
source "$root/scripts/setup.sh"
orvant_install_packages "$root"

cd "$root"
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"

# The sanitizer run, leak checking on. The asan test preset carries the sanitizers' options
# (options already in the environment come after them and so win) and the suppressions of
# leaks inside Qt's and the system's own libraries, tests/lsan.supp.
cmake --preset asan -DORVANT_WERROR=ON
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# The kernel leg: the window and the module check of the ci build on a real kernel's USB stack.
"$root/scripts/test-kernel.sh" "$root/build/ci"

# The Wayland leg (scripts/test-wayland.sh): start-up, focus, the view and a few operations of
# the ci build on Weston, with real input.
"$root/scripts/test-wayland.sh" "$root/build/ci"

# Debian 13 beside Debian 12: from a Debian 12 machine, the Debian 13 leg in a root of its own.
# shellcheck source=/dev/null
release="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
if [ "$release" = bookworm ]; then
    if [ "$(id -u)" -eq 0 ]; then
        "$root/scripts/test-debian13.sh"
    else
        sudo "$root/scripts/test-debian13.sh"
    fi
fi

# The Windows build: Qt for MinGW from Debian's source, the panel cross-built, its tests under
# wine, and the zip.
"$root/scripts/test-windows.sh"
