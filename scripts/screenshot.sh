#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release version of the panel and takes the pictures in docs/ with the screenshot
# program built beside it: the panel's own start-up on the simulated module, a short session,
# then the main window and the virtual module view.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=setup.sh
source "$root/scripts/setup.sh"
orvant_build "$root" release
QT_QPA_PLATFORM=offscreen "$root/build/release/tools/orvant-panel-screenshots" "$root/docs"
echo "written: docs/panel.png docs/virtual-module.png"
