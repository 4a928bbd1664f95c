#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Wayland leg of the tests: the tests of start-up, focus, the virtual module view and a few
# operations of a built tree, run with -platform wayland on three compositors, each nested in
# an Xvfb of its own (tests/desktopsession.sh): Weston (its desktop shell), Mutter (GNOME's)
# and KWin (Plasma's), with real keys and clicks from xdotool where the tests send them.
# Installs the packages of its part of scripts/packages.txt that are missing.
#
# Usage: scripts/test-wayland.sh [BUILD_DIR]   (default: build/ci, made by the ci leg)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Each suite with the functions of it that run there (all when none are named). Of the view's
# suite, the session through the window is left out: it chooses its rate with clicks that the
# test makes up itself, which Qt does not take for opening a drop-down list on Wayland
# (tst_startup chooses a rate with real ones). The start is taken twice more, as what a
# compositor does at a start may differ from one start to the next.
suites=(
    "tst_startup"
    "tst_startup mainWindowActiveAtStart viewHidesNoControl"
    "tst_startup mainWindowActiveAtStart viewHidesNoControl"
    "tst_virtualmoduleview linesInPanelOrder severalModules readOnly besideMainWindow closingMainWindowEndsProgram closingViewKeepsPanel"
    "tst_keyboard"
    "tst_lines"
)

# Inside the session: every suite, each with its own output, and which failed.
if [ "${1:-}" = --in-session ]; then
    build="$2"
    # The program that tst_startup starts to see how its windows name themselves.
    export ORVANT_PANEL_BINARY="$build/orvant-panel"
    # A UTF-8 locale, as CTest gives every test (orvant_add_test, tests/orvanttest.cmake).
    export LC_ALL=C.UTF-8
    failed=()
    for suite in "${suites[@]}"; do
        read -r -a words <<<"$suite"
        echo "test-wayland.sh: ${words[*]}"
        "$build/tests/${words[0]}" -platform wayland "${words[@]:1}" || failed+=("${words[0]}")
    done
    if [ "${#failed[@]}" -gt 0 ]; then
        echo "test-wayland.sh: failed on Wayland: ${failed[*]}" >&2
        exit 1
    fi
    exit 0
fi

build="$(realpath "${1:-$root/build/ci}")"
# shellcheck source=setup.sh
source "$root/scripts/setup.sh"
orvant_install_packages "$root" wayland
for suite in "${suites[@]}"; do
    read -r -a words <<<"$suite"
    if [ ! -x "$build/tests/${words[0]}" ]; then
        echo "test-wayland.sh: $build/tests/${words[0]} is missing: build the tree first" >&2
        exit 1
    fi
done

# One session of each compositor for all suites; every compositor runs, and the leg fails if
# one of them does.
failed=()
for session in wayland mutter kwin; do
    started=$SECONDS
    echo "test-wayland.sh: on $session"
    if "$root/tests/desktopsession.sh" "$session" "$root/scripts/test-wayland.sh" --in-session "$build"; then
        echo "test-wayland.sh: $session passed in $((SECONDS - started)) s"
    else
        echo "test-wayland.sh: $session failed after $((SECONDS - started)) s" >&2
        failed+=("$session")
    fi
done
# The compositor going away under the program with a module open: a Weston of the test's own
# is ended, and the module must come back (the FT232R emulated with umockdev).
started=$SECONDS
echo "test-wayland.sh: tst_waylandrelease"
if [ ! -x "$build/tests/tst_waylandrelease" ]; then
    echo "test-wayland.sh: tst_waylandrelease skipped: not built (the build lacks umockdev or libftdi)"
elif LC_ALL=C.UTF-8 umockdev-wrapper "$build/tests/tst_waylandrelease"; then
    echo "test-wayland.sh: tst_waylandrelease passed in $((SECONDS - started)) s"
else
    failed+=("tst_waylandrelease")
fi
if [ "${#failed[@]}" -gt 0 ]; then
    echo "test-wayland.sh: failed on ${failed[*]}" >&2
    exit 1
fi
