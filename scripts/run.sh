#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release version of the panel and starts it with the options given,
# for example: scripts/run.sh --driver simulated --trace
# Installs first what is missing of the part "run" of scripts/packages.txt, no more.
#
# Without --driver it starts where the panel can be seen working: on an attached FTDI module
# when there is one (one of the products of the udev rule, packaging/udev/), else on the
# simulated module, and says so in one line. The installed program's own default is the
# hardware whatever is attached; --driver libftdi insists on it here too.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=setup.sh
source "$root/scripts/setup.sh"

orvant_build "$root" release
arguments=("$@")
# The panel's choice stands when the command names a driver or asks only for the help or the
# version.
chosen=false
for argument in "$@"; do
    case "$argument" in
    --driver | --driver=* | -h | --help | --help-all | -v | --version) chosen=true ;;
    esac
done
if ! $chosen && ! orvant_ftdi_module_attached "$root"; then
    echo "run.sh: no FTDI module is attached, so the panel starts on the simulated module" \
        "(scripts/run.sh --driver libftdi insists on the hardware)." >&2
    arguments=(--driver simulated "$@")
fi
exec "$root/build/release/orvant-panel" "${arguments[@]}"
