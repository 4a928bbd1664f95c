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
# positions are those of the window's layout (main/tfrm_main.cpp), and the keyboard focus
# comes with a click into the window.
#
#   windowswindow.sh CMAKE WINE ZIP_DIR FAKE_DLL WORK_DIR      (WINEPREFIX in the environment)
set -euo pipefail
cmake="$1" wine="$2" zip_dir="$3" fake_dll="$4" work="$5"
: "${WINEPREFIX:?WINEPREFIX is not set}"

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

xvfb_pid=
panel_pid=
finish() {
    if [ -n "$panel_pid" ]; then kill "$panel_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap finish EXIT

# wine's desktop process, explorer.exe, draws on the display of the program that started it
# and serves every window of the prefix until it ends, a few seconds after the last program.
# One started by a test without a display would refuse our window; so the test runs alone
# (RUN_SERIAL), waits for the prefix's explorer to end before it starts the program, and
# again before it takes its X server away.
prefix_explorers() {
    local process
    for process in /proc/[0-9]*; do
        [ "$(cat "$process/comm" 2>/dev/null)" = explorer.exe ] || continue
        { tr '\0' '\n' <"$process/environ"; } 2>/dev/null |
            grep -xF "WINEPREFIX=$WINEPREFIX" >/dev/null && echo "${process#/proc/}"
    done
    return 0
}
wait_for_explorer_to_end() {
    for _ in $(seq 150); do
        [ -z "$(prefix_explorers)" ] && return 0
        sleep 0.1
    done
    fail "wine's explorer.exe of $WINEPREFIX still runs after 15 s"
}
wait_for_explorer_to_end

# An X server of our own; it writes the number of the display it found free.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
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
    window="$(xdotool search --name "$title" 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    kill -0 "$panel_pid" 2>/dev/null || fail "the program ended before its window showed: $(cat "$work/panel.log")"
    sleep 0.1
done
[ -n "$window" ] || fail "no window '$title' within 30 s: $(cat "$work/panel.log")"
geometry="$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')"
[ "$geometry" = 410x323 ] || fail "the window's client area is $geometry, not 410x323"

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

# Centres of the controls, from the layout: a button's middle; a radio item's round
# indicator, 10 pixels into its group, on the item's row (upper row: "E" at 21, "A" at 36
# pixels below the group's top; lower row: its one item at 21).
declare -A line_x=([7]=182 [6]=205 [5]=228 [4]=251 [3]=274 [2]=297 [1]=318 [0]=340)
direction_e_y=141 direction_a_y=156 output_y=229

step="suchen"
click 53 31
expect "FT_ListDevices flags=0x80000000 -> 0"

step="öffnen"
click 53 59
expect "FT_Open device=0 handle=1 -> 0"

# The baud rate: the list opened with a click on the box's arrow, and 9600, the sixth of its
# eleven entries, clicked in it. The list is a window of its own, as wide as the box (81).
step="9600 from the list"
click 233 94
list=
list_height=
for _ in $(seq 100); do
    for candidate in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        size="$(xdotool getwindowgeometry "$candidate" | sed -n 's/^ *Geometry: //p')"
        if [ "$candidate" != "$window" ] && [ "${size%x*}" = 81 ]; then
            list="$candidate"
            list_height="${size#*x}"
        fi
    done
    [ -n "$list" ] && break
    sleep 0.1
done
[ -n "$list" ] || fail "the baud list did not open"
xdotool mousemove --window "$list" 40 $(((2 * 5 + 1) * list_height / 22)) click 1
expect "FT_SetBaudRate handle=1 rate=9600 -> 0"

# D7 and D0 outputs ("E" of the upper row), the others inputs ("A").
step="directions EAAAAAAE, Konfiguration programmieren"
for line in 7 6 5 4 3 2 1 0; do
    if [ "$line" = 7 ] || [ "$line" = 0 ]; then
        click "${line_x[$line]}" "$direction_e_y"
    else
        click "${line_x[$line]}" "$direction_a_y"
    fi
done
click 264 187
expect "FT_SetBitMode handle=1 mask=0x81 mode=0x01 -> 0"

step="pattern D7 and D1, Setzen der Ausgänge"
click "${line_x[7]}" "$output_y"
click "${line_x[1]}" "$output_y"
click 264 259
expect "FT_Write handle=1 bytes=82 -> 0"

step="Alle Ausgänge auf 1"
click 72 227
expect "FT_Write handle=1 bytes=ff -> 0"

step="Trennen"
click 184 291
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
wait_for_explorer_to_end
echo "windowswindow.sh: ${#expected[@]} calls as expected, program ended with status 0"
