#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the panel: start-up and memory against a plain Qt window, the time each operation
# adds to its driver call and the panel's own share of it, the USB traffic of each operation
# on an emulated module, what the check of the serial port costs "öffnen" with 500 and 2,000
# more processes of 50 open files each on the machine (a complete look's time, and how often
# "öffnen" and the look alone were cut short at its deadline), and the whole time of each
# orvant-io command as a process.
# Prints a table per measurement and, last, one line per figure (with its target where it has
# one). Not part of CI. Installs what is missing of the parts "run" and "bench" of
# scripts/packages.txt.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=setup.sh
source "$root/scripts/setup.sh"
orvant_build "$root" bench run bench
build="$root/build/bench"

export QT_QPA_PLATFORM=offscreen
figures="$(mktemp)"
output="$(mktemp)"
trap 'rm -f "$figures" "$output"' EXIT

run() {
    # Tables go to the terminal as they come; the figure lines are kept for the end, from a
    # copy that is whole once the program has ended.
    "$@" 2>/dev/null | tee "$output" | grep -vE '^[a-z-]+: ' || true
    grep -E '^[a-z-]+: ' "$output" >>"$figures" || true
    echo
}

run "$build/tests/bench/bench_startup" 21
# 20,000 iterations of each operation in each of 5 processes, the figures their medians.
run "$build/tests/bench/bench_operations" 20000 5
if [ -x "$build/tests/bench/bench_usb" ]; then
    run umockdev-wrapper "$build/tests/bench/bench_usb"
else
    echo "usb-traffic: not measured (bench_usb was not built: needs libftdi1 and umockdev)" >>"$figures"
fi
if [ -x "$build/tests/bench/bench_serialportscan" ]; then
    run umockdev-wrapper "$build/tests/bench/bench_serialportscan"
    # The look alone, without the preload's wrappers of every file call.
    run "$build/tests/bench/bench_serialportscan" --look
else
    echo "serial-port-scan: not measured (needs libftdi1 and umockdev)" >>"$figures"
fi
if [ -x "$build/tests/bench/bench_orvantio" ]; then
    run umockdev-wrapper "$build/tests/bench/bench_orvantio"
else
    echo "orvant-io: not measured (needs libftdi1 and umockdev)" >>"$figures"
fi

cat "$figures"
