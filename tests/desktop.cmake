# SPDX-License-Identifier: MIT
# Tests of the virtual module view and of the desktop integration, documentation and package.
orvant_add_test(tst_virtualmoduleview tst_virtualmoduleview.cpp)
# The main window and the view in one window, as on Wayland.
orvant_add_test(tst_joinedwindow tst_joinedwindow.cpp)
# The panel as it comes up: offscreen, and on an X server of its own without a window manager
# and with one (tests/desktopsession.sh: tst_startup_x11, tst_startup_x11-wm; each skips when
# the machine lacks what it needs). scripts/test-wayland.sh runs it on Weston, Mutter and KWin,
# where it takes pictures of the screen with screen_grab.
orvant_add_test(tst_startup tst_startup.cpp DEPENDS screen_grab
    SESSIONS x11 x11-wm SESSION_TIMEOUT 120
    ENVIRONMENT "ORVANT_PANEL_BINARY=$<TARGET_FILE:orvant-panel>")
orvant_add_test(tst_screenshots tst_screenshots.cpp
    ENVIRONMENT "ORVANT_SCREENSHOTS_BINARY=$<TARGET_FILE:orvant-panel-screenshots>"
    PROPERTIES REQUIRED_FILES "$<TARGET_FILE:orvant-panel-screenshots>")
# The Linux desktop entry, manual page, install tree and Debian package.
if(NOT WIN32)
    orvant_add_test(tst_desktopentry tst_desktopentry.cpp
        ENVIRONMENT "ORVANT_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    # These run or install the built program: it must be there first. The install-tree and
    # package tests read one table of the installed files.
    set(panel_built REQUIRED_FILES "$<TARGET_FILE:orvant-panel>")
    orvant_add_test(tst_manpage tst_manpage.cpp DEPENDS orvant-io orvant-module-check
        ENVIRONMENT "ORVANT_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                    "ORVANT_PANEL_BINARY=$<TARGET_FILE:orvant-panel>"
                    "ORVANT_IO_BINARY=$<TARGET_FILE:orvant-io>"
                    "ORVANT_MODULE_CHECK_BINARY=$<TARGET_FILE:orvant-module-check>"
        PROPERTIES ${panel_built})
    orvant_add_test(tst_installtree tst_installtree.cpp LIBRARIES orvant_installedfiles
        ENVIRONMENT "ORVANT_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "ORVANT_BUILD_DIR=${PROJECT_BINARY_DIR}"
                    "ORVANT_CMAKE_COMMAND=${CMAKE_COMMAND}"
        PROPERTIES ${panel_built})
    orvant_add_test(tst_debianpackage tst_debianpackage.cpp LIBRARIES orvant_installedfiles
        ENVIRONMENT "ORVANT_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "ORVANT_BUILD_DIR=${PROJECT_BINARY_DIR}"
                    "ORVANT_CPACK_COMMAND=${CMAKE_CPACK_COMMAND}"
                    "ORVANT_PANEL_BINARY=$<TARGET_FILE:orvant-panel>"
        PROPERTIES ${panel_built})
endif()
