#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on a busy machine, to see that the tests hold there: beside it, stress-ng
# keeps CPUs busy and many idle processes hold files open, as a desktop with a browser and an
# IDE does (what a look through /proc meets). Held to two cores, as the machine CI may give:
#
#   taskset -c 0,1 scripts/host-load.sh -- ctest --preset ci -j 2 -R 'tst_modulecheck'
#
# The load inherits the command's CPU affinity, so under taskset it shares those cores. The
# load ends with the command, which is waited for; the exit code is the command's.
#
# Options: --cpus N (stress-ng's CPU workers, default 2; 0: one per CPU it may use),
# --processes N (idle processes, default 2000), --files N (files each holds open, default 50).
# Installs the part "load" of scripts/packages.txt when it is missing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() {
    echo "Usage: scripts/host-load.sh [--cpus N] [--processes N] [--files N] -- COMMAND..."
}

cpus=2
processes=2000
files=50
while [ "$#" -gt 0 ]; do
    case "$1" in
    --cpus | --processes | --files)
        if [ "$#" -lt 2 ] || [[ ! "$2" =~ ^[0-9]+$ ]]; then
            echo "host-load.sh: $1 needs a number" >&2
            exit 2
        fi
        declare "${1#--}=$2"
        shift 2
        ;;
    --)
        shift
        break
        ;;
    -h | --help)
        usage
        exit 0
        ;;
    *)
        usage >&2
        exit 2
        ;;
    esac
done
if [ "$#" -eq 0 ] || [ "$files" -lt 1 ]; then
    usage >&2
    exit 2
fi

# shellcheck source=setup.sh
source "$root/scripts/setup.sh"
orvant_install_packages "$root" load

work="$(mktemp -d)"
pids=()
# shellcheck disable=SC2317 # called by the trap
stop_load() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap stop_load EXIT
trap 'exit 130' INT TERM HUP

# Each idle process is a sleep that holds descriptors 3 ... files+2 on one file.
touch "$work/held"
redirections=""
for ((descriptor = 3; descriptor < files + 3; descriptor++)); do
    redirections+=" $descriptor<\"\$held\""
done
export held="$work/held"
for ((i = 0; i < processes; i++)); do
    bash -c "exec$redirections sleep infinity" </dev/null >/dev/null 2>&1 &
    pids+=($!)
done
# Every one of them holds its files before the command starts.
for pid in "${pids[@]}"; do
    while [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != sleep ]; do
        sleep 0.05
    done
done
stress-ng --cpu "$cpus" --quiet &
pids+=($!)
echo "host-load.sh: stress-ng --cpu $cpus and $processes processes holding $files files open" \
    "each, beside: $*" >&2

status=0
"$@" || status=$?
exit "$status"
