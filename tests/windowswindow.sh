#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the Windows program's real window, as a user does, under wine: the zip unpacked, the
# fake vendor library beside the program as ftd2xx.dll, and nothing else on the DLL search
# path. The program runs with Qt's windows platform plugin on an X server of this test's own
# (Xvfb), and is clicked and typed at with real X input (xdotool): count, open, a baud rate,
# the directions, two writes, close, and closing the window. After each step the calls that
# the fake library recorded must be those of the table below; at the end the program must
# have ended with status 0.
#
# wine runs here without a window manager: the X window is the window's client area, so the
# points clicked are computed from the rectangles of the window's layout (main/tfrm_main.cpp),
# and the keyboard focus comes with a click into the window.
#
#   windowswindow.sh CMAKE WINE ZIP_DIR FAKE_DLL WORK_DIR
set -euo pipefail
cmake="$1" wine="$2" zip_dir="$3" fake_dll="$4" work="$5"
wineserver="$(dirname "$wine")/wineserver"

fail() {
    echo "windowswindow.sh: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work/unpacked"
zips=("$zip_dir"/orvant-panel-*-win64.zip)
if [ "${#zips[@]}" -ne 1 ] || [ ! -f "${zips[0]}" ]; then
    fail "expected one zip in $zip_dir (made by the test windows_zip), found: ${zips[*]}"
fi
(cd "$work/unpacked" && "$cmake" -E tar xf "${zips[0]}")
program_dir="$(echo "$work"/unpacked/orvant-panel-*-win64)"
[ -f "$program_dir/orvant-panel.exe" ] || fail "no orvant-panel.exe in the zip's folder"
cp "$fake_dll" "$program_dir/ftd2xx.dll"
record="$work/calls.txt"
: >"$record"

# A wine prefix of this test's own. wine's desktop process, explorer.exe, draws on the display
# of the program that started it and serves every window of its prefix; in the prefix of the
# offscreen tests it would have no display for our window, and wine 10 keeps it running as long
# as the prefix's wine server runs.
export WINEPREFIX="$work/wineprefix"
# No Mono or Gecko installer prompts when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=
panel_pid=
finish() {
    if [ -n "$panel_pid" ]; then kill "$panel_pid" 2>/dev/null || true; fi
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap finish EXIT

# The controls' rectangles, read from the window's layout table in main/tfrm_main.cpp
# ({control, "name", {x, y, width, height}}): "x y width height" in the client area.
# shellcheck source=windowlayout.sh
source "$(dirname "${BASH_SOURCE[0]}")/windowlayout.sh"
layout="$(dirname "${BASH_SOURCE[0]}")/../main/tfrm_main.cpp"
rect() {
    local found
    found="$(layout_rect "$layout" "$1")"
    [ -n "$found" ] || fail "no rectangle of $1 in $layout"
    echo "$found"
}
but_search="$(rect but_search)"
but_open="$(rect but_open)"
CB_Baud="$(rect CB_Baud)"
BUT_BitMode="$(rect BUT_BitMode)"
BUT_Setbit="$(rect BUT_Setbit)"
BUTT_ALL1="$(rect BUTT_ALL1)"
BUT_discon="$(rect BUT_discon)"
client_size="$(layout_client_size "$layout")"
[ -n "$client_size" ] || fail "no ClientSize in $layout"
# The radio groups of line Dn, RG_Dn for its direction ("E", "A") and RG2_Dn for its output
# level (one item).
declare -A directions outputs
for line in 0 1 2 3 4 5 6 7; do
    directions[$line]="$(rect "RG_D$line")"
    outputs[$line]="$(rect "RG2_D$line")"
done


# The prefix made before the X server is there, and its wine server ended again, so that the
# program's own start brings up the desktop process on our display.
(unset DISPLAY && "$wine" wineboot -u) >"$work/wineboot.log" 2>&1 </dev/null ||
    fail "the wine prefix could not be made: $(cat "$work/wineboot.log")"
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w

# An X server of our own; it writes the number of the display it found free. -noreset: it
# does not reset when its last client leaves, which would hold the next one's start.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=":$(tr -d '\n' <"$work/display")"
export DISPLAY

# The program as a user starts it from the unpacked folder. WINEPATH would put Qt's own
# folder on the DLL search path; only the zip's files may serve. wine 8 needs dpiawareness=0
# for a window of the right size.
(
    cd "$program_dir"
    exec env -u WINEPATH FAKE_D2XX_RECORD="Z:${record//\//\\}" \
        "$wine" orvant-panel.exe --driver d2xx -platform windows:dpiawareness=0
) >"$work/panel.log" 2>&1 &
panel_pid=$!

title='^ORVANT-Testprogramm - Morlanik$'
window=
for _ in $(seq 300); do
    window="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    kill -0 "$panel_pid" 2>/dev/null || fail "the program ended before its window showed: $(cat "$work/panel.log")"
    sleep 0.1
done
[ -n "$window" ] || fail "no window '$title' within 30 s: $(cat "$work/panel.log")"
geometry="$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')"
[ "$geometry" = "$client_size" ] || fail "the window's client area is $geometry, not $client_size"
# wine maps the window before the program has handled its first events; a click sent at once
# was seen lost on a loaded machine. A user's first click comes later than this.
sleep 1

# click X Y: a left click at a point of the client area.
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
}

expected=()
# expect LINE...: these calls come next; waits up to 10 s for them, then compares the record.
expect() {
    expected+=("$@")
    local want
    want="$(printf '%s\n' "${expected[@]}")"
    for _ in $(seq 100); do
        [ "$(wc -l <"$record")" -ge "${#expected[@]}" ] && break
        sleep 0.1
    done
    sleep 0.2
    if [ "$(cat "$record")" != "$want" ]; then
        echo "windowswindow.sh: after '$step' the fake library recorded:" >&2
        diff <(echo "$want") "$record" >&2 || true
        exit 1
    fi
}

# press CONTROL: a click into the middle of a control.
press() {
    local x y width height
    read -r x y width height <<<"$1"
    click $((x + width / 2)) $((y + height / 2))
}

# choose GROUP COUNT INDEX: a click on the round indicator of item INDEX of a radio group of
# COUNT items, as TRadioGroup arranges them: a 13-pixel caption line, the items sharing the
# rest of the height less 5 pixels, the indicator 10 pixels from the group's left edge.
choose() {
    local x y width height
    read -r x y width height <<<"$1"
    local item=$(((height - 18) / $2))
    local first=$((14 + (height - 18) % $2 / 2))
    click $((x + 10)) $((y + first + $3 * item + item / 2))
}

step="suchen"
press "$but_search"
expect "FT_ListDevices flags=0x80000000 -> 0"

step="öffnen"
press "$but_open"
expect "FT_Open device=0 handle=1 -> 0"

# The baud rate: the list opened with a click on the box's arrow, 8 pixels from its right
# edge, and 9600, the sixth of its eleven entries, clicked in it. The list is a window of its
# own, as wide as the box.
step="9600 from the list"
read -r box_x box_y box_width box_height <<<"$CB_Baud"
click $((box_x + box_width - 8)) $((box_y + box_height / 2))
list=
list_height=
for _ in $(seq 100); do
    for candidate in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        size="$(xdotool getwindowgeometry "$candidate" | sed -n 's/^ *Geometry: //p')"
        if [ "$candidate" != "$window" ] && [ "${size%x*}" = "$box_width" ]; then
            list="$candidate"
            list_height="${size#*x}"
        fi
    done
    [ -n "$list" ] && break
    sleep 0.1
done
[ -n "$list" ] || fail "the baud list did not open"
xdotool mousemove --window "$list" $((box_width / 2)) $(((2 * 5 + 1) * list_height / 22)) click 1
expect "FT_SetBaudRate handle=1 rate=9600 -> 0"

# D7 and D0 outputs (item 0, "E"), the others inputs (item 1, "A").
step="directions EAAAAAAE, Konfiguration programmieren"
for line in 7 6 5 4 3 2 1 0; do
    if [ "$line" = 7 ] || [ "$line" = 0 ]; then
        choose "${directions[$line]}" 2 0
    else
        choose "${directions[$line]}" 2 1
    fi
done
press "$BUT_BitMode"
expect "FT_SetBitMode handle=1 mask=0x81 mode=0x01 -> 0"

step="pattern D7 and D1, Setzen der Ausgänge"
choose "${outputs[7]}" 1 0
choose "${outputs[1]}" 1 0
press "$BUT_Setbit"
expect "FT_Write handle=1 bytes=82 -> 0"

step="Alle Ausgänge auf 1"
press "$BUTT_ALL1"
expect "FT_Write handle=1 bytes=ff -> 0"

step="Trennen"
press "$BUT_discon"
expect "FT_Close handle=1 -> 0"

# Closing the window as Windows users do, with the keyboard (the focus is in the window since
# the last click); the program ends, without another call.
step="Alt+F4"
xdotool key alt+F4
status=
for _ in $(seq 150); do
    if ! kill -0 "$panel_pid" 2>/dev/null; then
        status=0
        wait "$panel_pid" || status=$?
        break
    fi
    sleep 0.1
done
[ -n "$status" ] || fail "the program still runs 15 s after Alt+F4"
panel_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/panel.log")"
expect
echo "windowswindow.sh: ${#expected[@]} calls as expected, program ended with status 0"
