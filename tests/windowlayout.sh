#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Reads the window's layout as main/tfrm_main.cpp states it: its client size, the line
# "constexpr QSize ClientSize(410, 323);", and the rectangles of its layout table, one row per
# line: '{but_search, "but_search", {16, 20, 75, 22}},'. windowswindow.sh sources it to find
# where to click; run on its own, it prints what it reads, which tst_window compares with the
# window itself:
#
#   windowlayout.sh LAYOUT_FILE NAME...
#
# prints "ClientSize WIDTHxHEIGHT", then "NAME X Y WIDTH HEIGHT" for each NAME (with nothing
# after the name where the file has no such row).

# layout_rect FILE NAME: "x y width height" of the control NAME, or nothing.
layout_rect() {
    sed -n "s/^ *{$2, \"$2\", {\([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)}},\$/\1 \2 \3 \4/p" "$1"
}

# layout_client_size FILE: "widthxheight" of the client area, or nothing.
layout_client_size() {
    sed -n 's/^constexpr QSize ClientSize(\([0-9]*\), \([0-9]*\));$/\1x\2/p' "$1"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    layout="$1"
    shift
    echo "ClientSize $(layout_client_size "$layout")"
    for name in "$@"; do
        echo "$name $(layout_rect "$layout" "$name")"
    done
fi
