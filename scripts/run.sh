#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release version of the panel and starts it with the options given,
# for example: scripts/run.sh --driver simulated --trace
# Installs first what is missing of the part "run" of scripts/packages.txt, no more.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=setup.sh
source "$root/scripts/setup.sh"
orvant_build "$root" release
exec "$root/build/release/orvant-panel" "$@"
