#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the scripts share, sourced by them: orvant_packages ROOT [PART...] prints the Debian
# packages of scripts/packages.txt (those of the parts named, or of all parts), one a line;
# orvant_install_packages ROOT [PART...] installs those that are missing (through sudo when
# not root, which needs sudo for apt-get only), and orvant_build installs those of the part
# "run" (or the parts named) and builds one preset;
# orvant_ftdi_module_attached says whether an FTDI module is plugged in.
set -euo pipefail

orvant_packages() {
    local list="$1/scripts/packages.txt"
    shift
    # The parts of the list wanted: those named, or all of them.
    local wanted=" $* "
    local part="" package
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
        echo "$package"
    done <"$list"
}

orvant_install_packages() {
    local missing=() package packages
    packages="$(orvant_packages "$@")"
    while read -r package; do
        [ -n "$package" ] || continue
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done <<<"$packages"
    [ "${#missing[@]}" -eq 0 ] && return 0

    # apt-get itself through sudo (not env or a shell), so that a sudo rule for apt-get alone
    # serves; such a rule keeps DEBIAN_FRONTEND with env_keep.
    local apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
    if [ "$(id -u)" -ne 0 ]; then
        apt=(sudo DEBIAN_FRONTEND=noninteractive apt-get)
    fi
    echo "Installing missing packages: ${missing[*]}"
    "${apt[@]}" update -q
    "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
}

# orvant_build ROOT PRESET [PART...]: installs what is missing of the part "run" (or of the
# parts named) and builds the preset in ROOT/build/PRESET. Everything it prints goes to
# stderr, so that a script's stdout is its own.
orvant_build() {
    local root="$1" preset="$2"
    shift 2
    [ "$#" -gt 0 ] || set -- run
    orvant_install_packages "$root" "$@" >&2
    (
        cd "$root"
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset" -j "$(nproc)"
    ) >&2
}

# orvant_ftdi_module_attached ROOT [DEVICES]: true when a USB device in DEVICES (by default
# /sys/bus/usb/devices) has FTDI's vendor id and one of the product ids of the udev rule
# (ROOT/packaging/udev/60-orvant-panel.rules), as the libftdi backend would count it.
orvant_ftdi_module_attached() {
    local rule="$1/packaging/udev/60-orvant-panel.rules" devices="${2:-/sys/bus/usb/devices}"
    local device products
    products="$(grep -o 'ATTR{idProduct}=="[0-9a-f]*"' "$rule" | grep -o '[0-9a-f]\{4\}')"
    for device in "$devices"/*; do
        [[ -r "$device/idVendor" && -r "$device/idProduct" ]] || continue
        [[ "$(<"$device/idVendor")" == 0403 ]] || continue
        grep -qx "$(<"$device/idProduct")" <<<"$products" && return 0
    done
    return 1
}
