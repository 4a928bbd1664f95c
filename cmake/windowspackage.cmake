# SPDX-License-Identifier: MIT
# The Windows packages: orvant-panel-<version>-win64.zip, unzipped and run as it is, and
# orvant-panel-<version>-win64.msi, the installer (packaging/windows/msi.cmake). Both hold the
# files installed here, as CPack stages them: the program, the Qt DLLs and plugins it loads,
# the MinGW run-time DLLs, the licences and a read-me. Used instead of the Linux packaging when
# the build targets Windows.

# The Qt libraries and the platform and style plugins, in the layout Qt looks for beside the
# program (platforms/, styles/).
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
        DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::${ORVANT_QT_STYLE_PLUGIN}> DESTINATION styles)

get_target_property(orvant_qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(orvant_qt_bin ${orvant_qt_core} DIRECTORY)
get_filename_component(orvant_qt_prefix ${orvant_qt_bin} DIRECTORY)

# The MinGW run time that the program and Qt import, which scripts/qt-mingw.sh puts beside
# Qt's DLLs, and its licences as Debian states them.
if(MINGW)
    foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        if(NOT EXISTS ${orvant_qt_bin}/${runtime})
            message(FATAL_ERROR "${runtime} is not beside Qt's DLLs in ${orvant_qt_bin}")
        endif()
        install(FILES ${orvant_qt_bin}/${runtime} DESTINATION .)
    endforeach()
    foreach(package gcc-mingw-w64-base mingw-w64-x86-64-dev)
        if(EXISTS /usr/share/doc/${package}/copyright)
            install(FILES /usr/share/doc/${package}/copyright
                    DESTINATION licenses/${package} RENAME copyright.txt)
        endif()
    endforeach()
endif()

# Ours, and Qt's (scripts/qt-mingw.sh keeps them with its Qt build), and a read-me.
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
endif()
if(IS_DIRECTORY ${orvant_qt_prefix}/licenses/qt)
    install(DIRECTORY ${orvant_qt_prefix}/licenses/qt DESTINATION licenses
            PATTERN copyright EXCLUDE)
    install(FILES ${orvant_qt_prefix}/licenses/qt/copyright
            DESTINATION licenses/qt RENAME copyright.txt)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)

set(CPACK_PACKAGE_NAME orvant-panel)
set(CPACK_PACKAGE_VENDOR Morlanik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test panel for ORVANT USB I/O modules")
set(CPACK_PACKAGE_FILE_NAME orvant-panel-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)

# The installer, made with wixl (Debian's package wixl) when the build machine has it
# (ORVANT_WIXL and ORVANT_WIXL_HEAT, looked for in the top CMakeLists.txt).
if(ORVANT_WIXL AND ORVANT_WIXL_HEAT)
    list(APPEND CPACK_GENERATOR External)
    set(CPACK_EXTERNAL_ENABLE_STAGING ON)
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/windows/msi.cmake)
    set(CPACK_ORVANT_WIXL ${ORVANT_WIXL})
    set(CPACK_ORVANT_WIXL_HEAT ${ORVANT_WIXL_HEAT})
    set(CPACK_ORVANT_WXS ${PROJECT_SOURCE_DIR}/packaging/windows/orvant-panel.wxs)
    set(CPACK_ORVANT_ICON ${PROJECT_SOURCE_DIR}/packaging/windows/orvant-panel.ico)
else()
    message(STATUS "Windows installer: not made (needs wixl and wixl-heat: Debian package wixl)")
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
