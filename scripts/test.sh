#!/usr/bin/env bash
# Builds the panel with its tests and runs them all on Qt's offscreen platform (no display
# needed). Exits non-zero when anything fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=setup.sh
source "$root/scripts/setup.sh"
orvant_install_packages "$root"

cd "$root"
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

cmake --preset debug -DORVANT_WERROR=ON
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"
