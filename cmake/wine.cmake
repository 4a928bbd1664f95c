# SPDX-License-Identifier: MIT
# Running the Windows build's tests under wine: the emulator CTest puts before each test
# program, and the environment the tests need there. Included by the tests when the build
# targets Windows from another system.
#
# wine passes no QT_* variable of the Unix environment on to the Windows program; WINEQT_X
# arrives there as QT_X. ORVANT_WINE_ENVIRONMENT holds what every test gets; scripts/test-windows.sh
# starts the wine server of WINEPREFIX before CTest runs.

find_program(ORVANT_WINE NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT ORVANT_WINE)
    message(FATAL_ERROR "wine64 is needed to run the Windows tests (Debian package wine64)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVANT_WINE})

set(ORVANT_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix CACHE PATH
    "The wine prefix the Windows tests run in")

# Qt's DLLs, and the MinGW runtime DLLs that scripts/qt-mingw.sh puts beside them, on the
# DLL search path.
get_target_property(orvant_qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(orvant_qt_bin ${orvant_qt_core} DIRECTORY)

# The offscreen platform finds fonts on Windows only in QT_QPA_FONTDIR; Debian's Liberation 2
# fonts stand in for the Windows ones: in liberation2 on Debian 12, in liberation on Debian 13
# (whose fonts-liberation2 only pulls in fonts-liberation, now Liberation 2; Debian 12's
# liberation folder holds the older 1.x fonts, hence liberation2 first). Without a console,
# Qt Test's output would go to the debugger channel, so logging is sent to stderr.
find_path(ORVANT_WINE_FONTDIR LiberationSans-Regular.ttf
    PATHS /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation
    NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT ORVANT_WINE_FONTDIR)
    message(FATAL_ERROR "Liberation fonts are needed for the Windows tests (fonts-liberation2)")
endif()
set(ORVANT_WINE_ENVIRONMENT
    "WINEPREFIX=${ORVANT_WINEPREFIX}"
    "WINEDEBUG=-all"
    "WINEPATH=${orvant_qt_bin}"
    "WINEQT_QPA_PLATFORM=offscreen"
    "WINEQT_QPA_FONTDIR=${ORVANT_WINE_FONTDIR}"
    "WINEQT_FORCE_STDERR_LOGGING=1")
