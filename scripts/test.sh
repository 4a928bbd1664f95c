#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the panel with its tests and runs them, leg by leg: scripts/test.sh [LEG...] runs the
# legs named (scripts/test.sh ci asan: the Linux legs only), or all of them when none is named,
# always in the order of the table below. Each leg first installs what is missing of its own
# parts of scripts/packages.txt. scripts/test.sh --help lists the legs and what each needs.
# A leg that fails does not stop the others; a leg also fails when a test it should run was
# not run for want of a package of its own parts (scripts/check-not-run.sh). Each leg's output
# is also kept in build/logs/LEG.log. Ends with one line per leg (passed, failed or skipped,
# and its time); exits 1 when a leg failed, 2 on an unknown leg.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The legs, one line each: name | parts of packages.txt | what it runs (a function below, or a
# script of the checkout: a leg whose script is not there yet is skipped with one line) |
# what it does | what it needs besides its packages | the build tree whose CTest log is
# checked for tests not run (or -).
legs=(
    "ci|run linux|leg_ci|the debug build, warnings as errors, every test offscreen|-|build/ci"
    "asan|run linux|leg_asan|the same suite under ASan and UBSan, leak checking on|-|build/asan"
    "package|run linux|leg_package|the release build's install tree and Debian package, lintian and appstreamcli|-|build/package"
    "wayland|run linux wayland|leg_wayland|the window on a Wayland compositor (Weston)|the ci build (made if need be)|-"
    "kernel|run linux kernel|leg_kernel|the ci build on Debian's kernel and ftdi_sio under QEMU|the ci build (made if need be)|-"
    "debian13|debian13|leg_debian13|the ci, package, wayland and kernel legs in a fresh Debian 13 root|Debian 12; root or sudo|-"
    "windows|run windows|scripts/test-windows.sh|Qt for MinGW, the cross-build, its tests under wine, zip, MSI|Qt for MinGW, built once (about 20 min on 2 cores)|build/windows"
)

leg_field() { # leg_field LINE FIELD (1: name, 2: parts, ... 5: what it needs, 6: tree)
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
jobs="${ORVANT_JOBS:-$(nproc)}"

leg_ci() {
    cmake --preset ci
    cmake --build --preset ci -j "$jobs"
    ctest --preset ci -j "$jobs"
}

# The sanitizer run, leak checking on. The asan test preset carries the sanitizers' options
# (options already in the environment come after them and so win) and the suppressions of
# leaks inside Qt's and the system's own libraries, tests/lsan.supp.
leg_asan() {
    cmake --preset asan
    cmake --build --preset asan -j "$jobs"
    ctest --preset asan -j "$jobs"
}

# The package as it is shipped: the release build (its programs and the two tests only), its
# install tree and its Debian package judged by tst_installtree and tst_debianpackage, which
# run appstreamcli and lintian on them.
leg_package() {
    cmake --preset package
    cmake --build --preset package -j "$jobs"
    ctest --preset package -j "$jobs"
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

# Runs one leg in a subshell with errexit in force (the caller must not run it as a condition),
# its output also kept in the log: its packages, its command, then the check that it ran every
# test whose tools its parts provide. Exits as the leg ends.
run_leg() {
    local line="$1" log="$2" parts command tree
    parts="$(leg_field "$line" 2)"
    command="$(leg_field "$line" 3)"
    tree="$(leg_field "$line" 6)"
    (
        set -euo pipefail
        # shellcheck disable=SC2086 # the parts are words
        orvant_install_packages "$root" $parts
        if [[ "$command" == */* ]]; then
            "$root/$command"
        else
            "$command"
        fi
        if [ "$tree" != - ]; then
            "$root/scripts/check-not-run.sh" "$parts" "$log" \
                "$root/$tree/Testing/Temporary/LastTest.log"
        fi
    ) 2>&1 | tee -a "$log"
    return "${PIPESTATUS[0]}"
}

left_out=()
summary=()
failed=()
started=$SECONDS
mkdir -p "$root/build/logs"
for line in "${legs[@]}"; do
    name="$(leg_field "$line" 1)"
    if [ "${#wanted[@]}" -gt 0 ] && [[ " ${wanted[*]} " != *" $name "* ]]; then
        left_out+=("$name")
        continue
    fi
    command="$(leg_field "$line" 3)"
    if [[ "$command" == */* ]] && [ ! -e "$root/$command" ]; then
        echo "test.sh: the $name leg is skipped: $command is not in this checkout"
        summary+=("$(printf '%-9s skipped  0 s (%s is not in this checkout)' "$name" "$command")")
        continue
    fi
    echo "test.sh: the $name leg"
    leg_started=$SECONDS
    log="$root/build/logs/$name.log"
    : >"$log"
    # Not as "run_leg || ...": bash ignores errexit in whatever runs as the left side of ||.
    set +e
    run_leg "$line" "$log"
    leg_status=$?
    set -e
    took=$((SECONDS - leg_started))
    if [ "$leg_status" -ne 0 ]; then
        echo "test.sh: the $name leg failed (exit code $leg_status) in $took s; its output: $log"
        summary+=("$(printf '%-9s failed   %d s (exit code %d; %s)' "$name" "$took" "$leg_status" "$log")")
        failed+=("$name")
    elif skipped="$(grep -m1 -o ' leg is skipped: .*' "$log")"; then
        summary+=("$(printf '%-9s skipped  %d s (%s)' "$name" "$took" "${skipped# leg is skipped: }")")
    else
        echo "test.sh: the $name leg passed in $took s"
        summary+=("$(printf '%-9s passed   %d s' "$name" "$took")")
    fi
done
echo "test.sh: the legs"
for entry in "${summary[@]}"; do
    echo "  $entry"
done
if [ "${#left_out[@]}" -gt 0 ]; then
    echo "test.sh: legs left out: ${left_out[*]} (scripts/test.sh --help lists them)"
fi
if [ "${#failed[@]}" -gt 0 ]; then
    echo "test.sh: ${#failed[@]} of ${#summary[@]} legs failed (${failed[*]}) in $((SECONDS - started)) s"
    exit 1
fi
echo "test.sh: done in $((SECONDS - started)) s"
