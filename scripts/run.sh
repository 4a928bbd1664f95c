#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release version of the panel and starts it with the options given,
# for example: scripts/run.sh --driver simulated --trace
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=setup.sh
source "$root/scripts/setup.sh"
orvant_install_packages "$root"

cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release
exec "$root/build/release/orvant-panel" "$@"
