#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release version and checks the attached module with it, through the panel's own
# libftdi backend: scripts/module-check.sh [--device N] (--driver simulated [--fault F] checks
# the simulated module, without hardware). Prints the check's table; exits 0
# when every row holds, 1 when a row fails, 2 when there is no module or it cannot be opened,
# 3 on a bad command line, 4 when it was interrupted (Ctrl+C, a closed stdout) and stopped
# early, leaving the module as freshly plugged.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=setup.sh
source "$root/scripts/setup.sh"
# The build's own output goes to stderr, so that stdout is the table alone.
orvant_build "$root" release
check="$root/build/release/tools/modulecheck/orvant-module-check"
if [ ! -x "$check" ]; then
    echo "module-check.sh: the check was not built: it needs libftdi1 and libusb-1.0 (pkg-config)" >&2
    exit 2
fi
exec "$check" "$@"
