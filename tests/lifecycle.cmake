# SPDX-License-Identifier: MIT
# How the program starts and ends: nothing without the user, signals end it normally. The
# tests watch the program through Linux's /proc and signal it.
if(NOT UNIX)
    return()
endif()
add_library(orvant_processwatch STATIC support/processwatch.h support/processwatch.cpp)
target_link_libraries(orvant_processwatch PUBLIC Qt6::Test)
target_include_directories(orvant_processwatch PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
orvant_add_test(tst_lifecycle tst_lifecycle.cpp
    ENVIRONMENT "ORVANT_PANEL_BINARY=$<TARGET_FILE:orvant-panel>")
target_link_libraries(tst_lifecycle PRIVATE orvant_processwatch)

# The program, on its own start-up, with a module opened as a user opens it, ended by a
# signal: the emulated FT232R must get its interface back. The opener is the program that
# clicks "öffnen" once its window shows, then the buttons its stdin names.
orvant_add_test(tst_signalrelease tst_signalrelease.cpp EMULATED_USB TIMEOUT 120)
if(TARGET tst_signalrelease)
    add_executable(panel_opener support/panelopener.cpp)
    target_link_libraries(panel_opener PRIVATE orvant_core Qt6::Test)
    target_link_libraries(tst_signalrelease PRIVATE orvant_processwatch orvant_outputpipe)
    target_compile_definitions(tst_signalrelease PRIVATE
        ORVANT_PANEL_OPENER="$<TARGET_FILE:panel_opener>")
    add_dependencies(tst_signalrelease panel_opener)
endif()

# The same program on an X server that goes away (a logout): Qt ends it with exit(1), and the
# emulated FT232R must still get its interface back. Needs Xvfb; skips without it.
if(TARGET panel_opener)
    orvant_add_test(tst_xserverrelease tst_xserverrelease.cpp EMULATED_USB TIMEOUT 120)
    target_link_libraries(tst_xserverrelease PRIVATE orvant_processwatch)
    target_compile_definitions(tst_xserverrelease PRIVATE
        ORVANT_PANEL_OPENER="$<TARGET_FILE:panel_opener>")
    add_dependencies(tst_xserverrelease panel_opener)
endif()

# The program on an X server (Xvfb), ended by a signal, exits with 0: under the sanitizers the
# leak check of a run on an X display. Needs Xvfb; skips without it.
orvant_add_test(tst_xdisplayexit tst_xdisplayexit.cpp TIMEOUT 120
    ENVIRONMENT "ORVANT_PANEL_BINARY=$<TARGET_FILE:orvant-panel>")
target_link_libraries(tst_xdisplayexit PRIVATE orvant_processwatch)
