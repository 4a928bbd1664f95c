#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command in a desktop session of its own, started for it and ended after it:
#
#   tests/desktopsession.sh x11     COMMAND...   on Xvfb without a window manager
#   tests/desktopsession.sh x11-wm  COMMAND...   on Xvfb with openbox
#   tests/desktopsession.sh wayland COMMAND...   on Weston (desktop shell) nested in Xvfb
#
# The command gets QT_QPA_PLATFORM (xcb or wayland) and the session's DISPLAY or
# WAYLAND_DISPLAY and XDG_RUNTIME_DIR, no session bus, and in ORVANT_TEST_INPUT_DISPLAY the X server whose
# input (xdotool) reaches its windows: Xvfb itself (1024 x 800), or the one Weston shows its
# output (1024 x 768) on, at the top left of that screen, with a strip of bare X screen below
# it: a pointer that comes into Weston's window from there tells Weston where it is. Weston runs with --debug, so that
# weston-screenshooter may take pictures of its output. On Wayland DISPLAY is unset, so that
# nothing of the command falls back to X.
#
# Exits with the command's exit code; with 77 (a skip for CTest) when a program of the session
# is missing, with 1 when the session does not come up.
set -euo pipefail

session="${1:-}"
case "$session" in
x11 | x11-wm | wayland) [ $# -ge 2 ] ;;
*) false ;;
esac || {
    echo "Usage: tests/desktopsession.sh x11|x11-wm|wayland COMMAND..." >&2
    exit 2
}
shift

need() {
    if ! command -v "$1" >/dev/null; then
        echo "desktopsession.sh: skipped: $1 (Debian package $2) is needed for the $session session" >&2
        exit 77
    fi
}
need Xvfb xvfb
need xdotool xdotool
case "$session" in
x11-wm) need openbox openbox ;;
wayland)
    need weston weston
    if ! compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" >/dev/null; then
        echo "desktopsession.sh: skipped: Qt's wayland plugin (Debian package qt6-wayland) is needed" >&2
        exit 77
    fi
    ;;
esac

work="$(mktemp -d)"
pids=()
cleanup() {
    local index
    for ((index = ${#pids[@]} - 1; index >= 0; index--)); do
        kill "${pids[index]}" 2>/dev/null || true
        wait "${pids[index]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

fail() {
    echo "desktopsession.sh: $1" >&2
    local log
    for log in "$work"/*.log; do
        [ -s "$log" ] && sed "s|^|$(basename "$log"): |" "$log" >&2
    done
    exit 1
}

# wait_for SECONDS TEST...: until the test holds, in steps of 50 ms.
wait_for() {
    local tries=$(($1 * 20))
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}

# Xvfb picks a free display itself and says which. -noreset: the server stays as it is when
# its last client leaves, instead of resetting, which holds the next client's connection
# setup up to a second.
Xvfb -displayfd 3 -screen 0 1024x800x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
display=":$(tr -d '\n' <"$work/display")"

unset WAYLAND_DISPLAY DISPLAY
case "$session" in
x11)
    export DISPLAY="$display" QT_QPA_PLATFORM=xcb
    ;;
x11-wm)
    # openbox runs its start-up command once it manages the screen.
    DISPLAY="$display" openbox --sm-disable --startup "touch $work/managing" \
        >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wait_for 20 test -e "$work/managing" || fail "openbox did not start"
    export DISPLAY="$display" QT_QPA_PLATFORM=xcb
    ;;
wayland)
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    # No on-screen keyboard: Weston would bring one up over the windows for every text field
    # that gets the focus.
    printf '[input-method]\npath=\n' >"$work/weston.ini"
    DISPLAY="$display" weston --backend=x11-backend.so --config="$work/weston.ini" \
        --socket=wayland-test \
        --use-pixman --width=1024 --height=768 --idle-time=0 --debug >"$work/weston.log" 2>&1 &
    pids+=($!)
    # The shell is up once its panel is drawn; clients that come earlier are placed alike,
    # but the first picture of the screen would lack it.
    wait_for 20 grep -q "launching '.*weston-desktop-shell'" "$work/weston.log" ||
        fail "Weston did not start"
    wait_for 20 test -S "$XDG_RUNTIME_DIR/wayland-test" || fail "Weston made no socket"
    # Its output's window gets the X keyboard for good (there is no window manager to move
    # it), wherever the pointer is.
    output_window() {
        sed -n 's/.*x11 output .*, window id \([0-9][0-9]*\).*/\1/p' "$work/weston.log" | grep .
    }
    wait_for 20 output_window >/dev/null || fail "Weston's output did not come up"
    DISPLAY="$display" xdotool windowfocus "$(output_window)"
    export WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland
    ;;
esac
export ORVANT_TEST_INPUT_DISPLAY="$display"
# No session bus, and none started: a session bus address that leads nowhere keeps libdbus
# from starting one on the X server (its X11 autolaunch), which would outlive the session and
# leaves an allocation behind that LeakSanitizer reports.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"

# The pointer starts in the bottom right corner, away from every window.
DISPLAY="$display" xdotool mousemove 1023 799

# Its exit code is the script's (set -e), on the way out through cleanup.
"$@"
