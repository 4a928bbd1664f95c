# SPDX-License-Identifier: MIT
# The Windows build's own tests. Cross-built, every test runs under wine.
if(CMAKE_CROSSCOMPILING)
    include(${PROJECT_SOURCE_DIR}/cmake/wine.cmake)
endif()

# The zip for Windows users, checked on the build machine with the MinGW objdump.
find_program(ORVANT_MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump)
if(NOT ORVANT_MINGW_OBJDUMP)
    message(STATUS "windows_zip: not run (needs objdump: "
                   "Debian package binutils-mingw-w64-x86-64)")
    return()
endif()
# Cross-built, the unpacked program is also started under wine, without Qt's folder on the
# DLL search path: only the zip's own files may serve.
set(zip_wine)
set(zip_environment)
if(CMAKE_CROSSCOMPILING)
    set(zip_wine -DWINE=${ORVANT_WINE})
    set(zip_environment "WINEPREFIX=${ORVANT_WINEPREFIX}" "WINEDEBUG=-all"
                        "WINEQT_FORCE_STDERR_LOGGING=1")
endif()
# The style plugin the zip must hold is the one of this Qt version (cmake/qtwindowsplugins.cmake).
add_test(NAME windows_zip COMMAND ${CMAKE_COMMAND}
    -DCPACK_COMMAND=${CMAKE_CPACK_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
    -DSTYLE_PLUGIN=$<TARGET_FILE_NAME:Qt6::${ORVANT_QT_STYLE_PLUGIN}>
    -DOBJDUMP=${ORVANT_MINGW_OBJDUMP} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/windows_zip
    ${zip_wine} -P ${CMAKE_CURRENT_SOURCE_DIR}/windowszip.cmake)
set_tests_properties(windows_zip PROPERTIES REQUIRED_FILES "$<TARGET_FILE:orvant-panel>"
    ENVIRONMENT "${zip_environment}" FIXTURES_SETUP windows_zip_package)

# The installer, its tables checked with msiinfo; cross-built, also installed, upgraded and
# removed with msiexec under wine (which makes no menu entries for the Linux desktop here).
find_program(ORVANT_MSIINFO msiinfo NO_CMAKE_FIND_ROOT_PATH)
if(ORVANT_WIXL AND ORVANT_WIXL_HEAT AND ORVANT_MSIINFO)
    set(msi_environment)
    if(CMAKE_CROSSCOMPILING)
        set(msi_environment ${zip_environment} "WINEDLLOVERRIDES=winemenubuilder.exe=d")
    endif()
    add_test(NAME windows_msi COMMAND ${CMAKE_COMMAND}
        -DCPACK_COMMAND=${CMAKE_CPACK_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
        -DMSIINFO=${ORVANT_MSIINFO} -DZIP_DIR=${CMAKE_CURRENT_BINARY_DIR}/windows_zip/package
        -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/windows_msi ${zip_wine}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/windowsmsi.cmake)
    set_tests_properties(windows_msi PROPERTIES REQUIRED_FILES "$<TARGET_FILE:orvant-panel>"
        ENVIRONMENT "${msi_environment}" FIXTURES_REQUIRED windows_zip_package TIMEOUT 600)
else()
    message(STATUS "windows_msi: not run (needs wixl, wixl-heat and msiinfo: "
                   "Debian packages wixl, msitools)")
endif()

# The zipped program's real window, with the windows platform plugin on an X server of the
# test's own, clicked through a session against the fake vendor library. It makes a wine
# prefix of its own: wine shows every window of a prefix on the display of the program that
# opened the first one, and the other tests have none.
find_program(ORVANT_XVFB Xvfb NO_CMAKE_FIND_ROOT_PATH)
find_program(ORVANT_XDOTOOL xdotool NO_CMAKE_FIND_ROOT_PATH)
if(CMAKE_CROSSCOMPILING AND ORVANT_XVFB AND ORVANT_XDOTOOL)
    add_test(NAME windows_window COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windowswindow.sh
        ${CMAKE_COMMAND} ${ORVANT_WINE} ${CMAKE_CURRENT_BINARY_DIR}/windows_zip/package
        $<TARGET_FILE:fake_ftd2xx> ${CMAKE_CURRENT_BINARY_DIR}/windows_window)
    set_tests_properties(windows_window PROPERTIES ENVIRONMENT "${zip_environment}"
        FIXTURES_REQUIRED windows_zip_package TIMEOUT 120)
elseif(CMAKE_CROSSCOMPILING)
    message(STATUS "windows_window: not run (needs Xvfb and xdotool: "
                   "Debian packages xvfb, xdotool)")
endif()
