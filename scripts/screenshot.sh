#!/usr/bin/env bash
# Builds the release version of the panel and lets it take the pictures in docs/ of itself:
# a short session on the simulated module, then the main window and the virtual module view.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=setup.sh
source "$root/scripts/setup.sh"
orvant_install_packages "$root"

cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release
ORVANT_PANEL_SCREENSHOT_DIR="$root/docs" QT_QPA_PLATFORM=offscreen \
    "$root/build/release/orvant-panel" --driver simulated
echo "written: docs/panel.png docs/virtual-module.png"
