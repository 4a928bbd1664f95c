#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the panel with its tests and runs them, leg by leg: scripts/test.sh [LEG...] runs the
# legs named (scripts/test.sh ci asan: the Linux legs only), or all of them when none is named,
# always in the order of the table below. Each leg first installs what is missing of its own
# parts of scripts/packages.txt. scripts/test.sh --help lists the legs and what each needs.
# Exits non-zero when anything fails, 2 on an unknown leg.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The legs, one line each: name | parts of packages.txt | what it runs (a function below, or a
# script of the checkout: a leg whose script is not there yet is skipped with one line) |
# what it does | what it needs besides its packages.
legs=(
    "ci|run linux|leg_ci|the debug build, warnings as errors, every test offscreen|-"
    "asan|run linux|leg_asan|the same suite under ASan and UBSan, leak checking on|-"
    "wayland|run linux wayland|leg_wayland|the window on a Wayland compositor (Weston)|the ci build (made if need be)"
    "kernel|run linux kernel|leg_kernel|the ci build on Debian's kernel and ftdi_sio under QEMU|the ci build (made if need be)"
    "debian13|debian13|leg_debian13|the ci leg and the package in a fresh Debian 13 root|Debian 12; root or sudo"
    "windows|run windows|scripts/test-windows.sh|Qt for MinGW, the cross-build, its tests under wine, zip, MSI|Qt for MinGW, built once (about 20 min on 2 cores)"
)

leg_field() { # leg_field LINE FIELD (1: name, 2: parts, ... 5: what it needs)
    cut -d'|' -f"$2" <<<"$1"
}

usage() {
    echo "Usage: scripts/test.sh [LEG...]"
    echo
    echo "Runs the legs named, or all of them, in this order (each installs what is missing"
    echo "of its parts of scripts/packages.txt, through sudo when not root):"
    echo
    local line
    for line in "${legs[@]}"; do
        printf '  %-9s %s\n' "$(leg_field "$line" 1)" "$(leg_field "$line" 4)"
        printf '  %-9s needs: packages.txt [%s]' "" "$(leg_field "$line" 2 | sed 's/ /], [/g')"
        [ "$(leg_field "$line" 5)" = - ] || printf '; %s' "$(leg_field "$line" 5)"
        echo
    done
    echo
    echo "The Linux legs only: scripts/test.sh ci asan"
}

wanted=()
for argument in "$@"; do
    case "$argument" in
    -h | --help)
        usage
        exit 0
        ;;
    esac
    known=false
    for line in "${legs[@]}"; do
        [ "$(leg_field "$line" 1)" = "$argument" ] && known=true
    done
    if ! $known; then
        echo "test.sh: unknown leg '$argument' (scripts/test.sh --help lists the legs)" >&2
        exit 2
    fi
    wanted+=("$argument")
done

# shellcheck source=setup.sh
source "$root/scripts/setup.sh"
cd "$root"
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

leg_ci() {
    cmake --preset ci
    cmake --build --preset ci -j "$jobs"
    ctest --preset ci -j "$jobs"
}

# The sanitizer run, leak checking on. The asan test preset carries the sanitizers' options
# (options already in the environment come after them and so win) and the suppressions of
# leaks inside Qt's and the system's own libraries, tests/lsan.supp.
leg_asan() {
    cmake --preset asan -DORVANT_WERROR=ON
    cmake --build --preset asan -j "$jobs"
    ctest --preset asan -j "$jobs"
}

# The window and the module check of the ci build on a real kernel's USB stack. Run without
# the ci leg, it builds what it takes into the guest and no more.
leg_kernel() {
    cmake --preset ci
    cmake --build --preset ci -j "$jobs" --target tst_kernelusb tst_kernelgadget ft232r_gadget \
        panel_remote orvant-module-check
    "$root/scripts/test-kernel.sh" "$root/build/ci"
}

# Start-up, focus, the view and a few operations of the ci build on Weston, with real input
# (scripts/test-wayland.sh). Run without the ci leg, it builds the ci tree first.
leg_wayland() {
    cmake --preset ci
    cmake --build --preset ci -j "$jobs"
    "$root/scripts/test-wayland.sh" "$root/build/ci"
}

# Debian 13 beside Debian 12: from a Debian 12 machine, the Debian 13 leg in a root of its own.
# On Debian 13 the Linux legs run natively and there is no other root.
leg_debian13() {
    local release
    # shellcheck source=/dev/null
    release="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    if [ "$release" != bookworm ]; then
        echo "test.sh: the debian13 leg is skipped: this is not Debian 12 (${release:-unknown})"
    elif [ "$(id -u)" -eq 0 ]; then
        "$root/scripts/test-debian13.sh"
    else
        sudo "$root/scripts/test-debian13.sh"
    fi
}

left_out=()
started=$SECONDS
for line in "${legs[@]}"; do
    name="$(leg_field "$line" 1)"
    if [ "${#wanted[@]}" -gt 0 ] && [[ " ${wanted[*]} " != *" $name "* ]]; then
        left_out+=("$name")
        continue
    fi
    command="$(leg_field "$line" 3)"
    if [[ "$command" == */* ]] && [ ! -e "$root/$command" ]; then
        echo "test.sh: the $name leg is skipped: $command is not in this checkout"
        continue
    fi
    echo "test.sh: the $name leg"
    leg_started=$SECONDS
    # shellcheck disable=SC2046 # the parts are words
    orvant_install_packages "$root" $(leg_field "$line" 2)
    if [[ "$command" == */* ]]; then
        "$root/$command"
    else
        "$command"
    fi
    echo "test.sh: the $name leg passed in $((SECONDS - leg_started)) s"
done
if [ "${#left_out[@]}" -gt 0 ]; then
    echo "test.sh: legs left out: ${left_out[*]} (scripts/test.sh --help lists them)"
fi
echo "test.sh: done in $((SECONDS - started)) s"
