# SPDX-License-Identifier: MIT
# How the program starts and ends: nothing without the user, signals end it normally. The
# tests watch the program through Linux's /proc and signal it.
if(NOT UNIX)
    return()
endif()
orvant_add_test(tst_lifecycle tst_lifecycle.cpp LIBRARIES orvant_processwatch
    ENVIRONMENT "ORVANT_PANEL_BINARY=$<TARGET_FILE:orvant-panel>")

# The program, on its own start-up, with a module opened as a user opens it, ended by a
# signal: the emulated FT232R must get its interface back. panel_remote is the program on its
# own start-up that clicks what its stdin names ("öffnen", then buttons).
orvant_add_test(tst_signalrelease tst_signalrelease.cpp EMULATED_USB TIMEOUT 120
    LIBRARIES orvant_processwatch orvant_outputpipe DEPENDS panel_remote
    DEFINITIONS ORVANT_PANEL_REMOTE="$<TARGET_FILE:panel_remote>")

# The same program on an X server that goes away (a logout): Qt ends it with exit(1), and the
# emulated FT232R must still get its interface back. Needs Xvfb; skips without it.
orvant_add_test(tst_xserverrelease tst_xserverrelease.cpp EMULATED_USB TIMEOUT 120
    LIBRARIES orvant_processwatch DEPENDS panel_remote
    DEFINITIONS ORVANT_PANEL_REMOTE="$<TARGET_FILE:panel_remote>")

# The same program on Wayland when the compositor goes away: Qt ends it with _exit(), and the
# program's watcher must give the module back. Needs Xvfb, Weston and Qt's wayland plugin;
# skips without them. The Wayland leg runs it too.
orvant_add_test(tst_waylandrelease tst_waylandrelease.cpp EMULATED_USB TIMEOUT 120
    LIBRARIES orvant_processwatch DEPENDS panel_remote
    DEFINITIONS ORVANT_PANEL_REMOTE="$<TARGET_FILE:panel_remote>")

# The program on an X server (Xvfb), ended by a signal, exits with 0: under the sanitizers the
# leak check of a run on an X display. Needs Xvfb; skips without it.
orvant_add_test(tst_xdisplayexit tst_xdisplayexit.cpp TIMEOUT 120 LIBRARIES orvant_processwatch
    ENVIRONMENT "ORVANT_PANEL_BINARY=$<TARGET_FILE:orvant-panel>")

# The program where no display answers: one line and exit code 1, no core dump.
orvant_add_test(tst_nodisplay tst_nodisplay.cpp
    ENVIRONMENT "ORVANT_PANEL_BINARY=$<TARGET_FILE:orvant-panel>")

# Past the give-back, the rest of the program's end (Qt's teardown) is bounded in time.
orvant_add_test(tst_exitdeadline tst_exitdeadline.cpp)
