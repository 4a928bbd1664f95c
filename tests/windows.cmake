# SPDX-License-Identifier: MIT
# The Windows build's own tests. Cross-built, every test runs under wine.
if(CMAKE_CROSSCOMPILING)
    include(${PROJECT_SOURCE_DIR}/cmake/wine.cmake)
endif()

# The zip for Windows users, checked on the build machine with the MinGW objdump.
find_program(ORVANT_MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump)
if(NOT ORVANT_MINGW_OBJDUMP)
    message(STATUS "windows_zip: not run (needs objdump of binutils-mingw-w64)")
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
    ENVIRONMENT "${zip_environment}")
