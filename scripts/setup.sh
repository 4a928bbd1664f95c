#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the scripts share, sourced by them: orvant_install_packages ROOT [PART...] installs
# the Debian packages of scripts/packages.txt that are missing (all parts of the list, or
# those named; through sudo when not root), and
# orvant_build installs them and builds one preset.
set -euo pipefail

orvant_install_packages() {
    local list="$1/scripts/packages.txt"
    shift
    # The parts of the list wanted: those named, or all of them.
    local wanted=" $* "
    local part="" missing=() package
    while read -r package; do
        package="${package%%#*}"
        package="${package//[[:space:]]/}"
        [ -n "$package" ] || continue
        if [[ "$package" =~ ^\[(.*)\]$ ]]; then
            part="${BASH_REMATCH[1]}"
            continue
        fi
        if [ "$wanted" != "  " ] && [[ "$wanted" != *" $part "* ]]; then
            continue
        fi
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done <"$list"
    [ "${#missing[@]}" -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing missing packages: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
}

# orvant_build ROOT PRESET: installs what is missing and builds the preset in
# ROOT/build/PRESET. Everything it prints goes to stderr, so that a script's stdout is its
# own.
orvant_build() {
    local root="$1" preset="$2"
    orvant_install_packages "$root" >&2
    (
        cd "$root"
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset" -j "$(nproc)"
    ) >&2
}
