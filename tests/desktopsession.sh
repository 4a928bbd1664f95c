#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command in a desktop session of its own, started for it and ended after it:
#
#   tests/desktopsession.sh x11     COMMAND...   on Xvfb without a window manager
#   tests/desktopsession.sh x11-wm  COMMAND...   on Xvfb with openbox
#   tests/desktopsession.sh wayland COMMAND...   on Weston (desktop shell) nested in Xvfb
#   tests/desktopsession.sh mutter  COMMAND...   on Mutter, GNOME's compositor, nested in Xvfb
#   tests/desktopsession.sh kwin    COMMAND...   on KWin, Plasma's compositor, nested in Xvfb
#
# The command gets QT_QPA_PLATFORM (xcb or wayland) and the session's DISPLAY or
# WAYLAND_DISPLAY and XDG_RUNTIME_DIR, no session bus, in ORVANT_TEST_COMPOSITOR the
# compositor's name (weston, mutter or kwin; empty on X11), and in ORVANT_TEST_INPUT_DISPLAY
# the X server whose input (xdotool) reaches its windows: Xvfb itself (1024 x 800), or the one
# the compositor shows its output (1024 x 768) on, at the top left of that screen, with a strip
# of bare X screen below it: a pointer that comes into the compositor's window from there tells
# it where it is. What the output shows can be read from that X screen (tests/support's
# screen_grab). On Wayland DISPLAY is unset, so that nothing of the command falls back to X.
#
# Mutter gets a session bus of its own, which it needs; the command does not see it. KWin's
# program carries a file capability that some sandboxes refuse to start: a copy of it without
# one runs (named kwin_wayland, as KWin wants its program to be).
#
# Exits with the command's exit code; with 77 (a skip for CTest) when a program of the session
# is missing, with 1 when the session does not come up.
set -euo pipefail

session="${1:-}"
case "$session" in
x11 | x11-wm | wayland | mutter | kwin) [ $# -ge 2 ] ;;
*) false ;;
esac || {
    echo "Usage: tests/desktopsession.sh x11|x11-wm|wayland|mutter|kwin COMMAND..." >&2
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
wayland | mutter | kwin)
    case "$session" in
    wayland) need weston weston ;;
    mutter)
        need mutter mutter
        need dbus-daemon dbus-daemon
        ;;
    kwin)
        need kwin_wayland kwin-wayland
        if ! compgen -G "/usr/lib/*/qt*/plugins/org.kde.kdecoration*/*breeze*" >/dev/null; then
            echo "desktopsession.sh: skipped: KWin's window decoration (Debian package kwin-style-breeze) is needed" >&2
            exit 77
        fi
        ;;
    esac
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

# window_named PREFIX: the X window of the session's X server whose name begins so (xdotool's
# own search does not read the names that KWin and Mutter give their windows).
window_named() {
    local window
    for window in $(DISPLAY="$display" xdotool search --maxdepth 1 --class '' 2>/dev/null); do
        case "$(DISPLAY="$display" xdotool getwindowname "$window" 2>/dev/null)" in
        "$1"*)
            echo "$window"
            return 0
            ;;
        esac
    done
    return 1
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
wayland | mutter | kwin)
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    # The compositors read and write their settings here, not in the user's home.
    mkdir "$work/config"
    case "$session" in
    wayland)
        # No on-screen keyboard: Weston would bring one up over the windows for every text
        # field that gets the focus.
        printf '[input-method]\npath=\n' >"$work/weston.ini"
        DISPLAY="$display" weston --backend=x11-backend.so --config="$work/weston.ini" \
            --socket=wayland-test \
            --use-pixman --width=1024 --height=768 --idle-time=0 --debug >"$work/weston.log" 2>&1 &
        pids+=($!)
        # The shell is up once its panel is drawn; clients that come earlier are placed alike,
        # but the first picture of the screen would lack it.
        wait_for 20 grep -q "launching '.*weston-desktop-shell'" "$work/weston.log" ||
            fail "Weston did not start"
        # Its output's window, as Weston names it.
        output_window() {
            sed -n 's/.*x11 output .*, window id \([0-9][0-9]*\).*/\1/p' "$work/weston.log" | grep .
        }
        ;;
    mutter)
        dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" \
            >"$work/dbus.log" 2>&1 &
        pids+=($!)
        wait_for 20 test -s "$work/bus" || fail "the session bus for Mutter did not start"
        DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$work/bus")" \
            XDG_CONFIG_HOME="$work/config" MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768 \
            mutter --nested --wayland --no-x11 --wayland-display=wayland-test \
            >"$work/mutter.log" 2>&1 &
        pids+=($!)
        output_window() { window_named mutter; }
        ;;
    kwin)
        mkdir "$work/bin"
        cp "$(command -v kwin_wayland)" "$work/bin/kwin_wayland"
        # KWin is a Qt program itself: the platform meant for the command is not its own.
        env -u QT_QPA_PLATFORM DISPLAY="$display" XDG_CONFIG_HOME="$work/config" \
            "$work/bin/kwin_wayland" --x11-display "$display" --socket wayland-test \
            --width 1024 --height 768 >"$work/kwin.log" 2>&1 &
        pids+=($!)
        output_window() { window_named "KDE Wayland Compositor"; }
        ;;
    esac
    wait_for 20 test -S "$XDG_RUNTIME_DIR/wayland-test" || fail "$session made no socket"
    wait_for 20 output_window >/dev/null || fail "the output of $session did not come up"
    # Its output's window gets the X keyboard for good (there is no window manager to move
    # it), wherever the pointer is.
    DISPLAY="$display" xdotool windowfocus "$(output_window)"
    export WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland
    ;;
esac
export ORVANT_TEST_INPUT_DISPLAY="$display"
case "$session" in
wayland) export ORVANT_TEST_COMPOSITOR=weston ;;
mutter | kwin) export ORVANT_TEST_COMPOSITOR="$session" ;;
*) export ORVANT_TEST_COMPOSITOR= ;;
esac
# No session bus, and none started: a session bus address that leads nowhere keeps libdbus
# from starting one on the X server (its X11 autolaunch), which would outlive the session and
# leaves an allocation behind that LeakSanitizer reports.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"

# The pointer starts in the bottom right corner, away from every window.
DISPLAY="$display" xdotool mousemove 1023 799

# Its exit code is the script's (set -e), on the way out through cleanup.
"$@"
