# SPDX-License-Identifier: MIT
# Installation of the desktop entry, icons, AppStream metadata and documentation, and the
# Debian package.
#
# The programs (the panel, orvant-io, orvant-module-check) and the udev rule are installed where
# they are built; this file adds the desktop entry and the icons of the hicolor theme, the
# AppStream metadata, the manual pages,
# the copyright file and the changelog, and packs whatever the install step puts in place into
# one .deb with CPack. tests/support/installedfiles.cpp lists every file installed, for the tests.

include(${PROJECT_SOURCE_DIR}/packaging/hardening.cmake)

set(ORVANT_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
# The desktop entry and the AppStream metadata are named after the application's id, which
# the program also gives Qt as its desktop file name.
set(ORVANT_APP_ID com.tavril.OrvantPanel)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${ORVANT_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The 32-pixel icon is the one the window shows; the others are drawn after the same design.
install(FILES ${PROJECT_SOURCE_DIR}/main/icons/orvant-panel-32.png
        DESTINATION ${ORVANT_ICON_DIR}/32x32/apps RENAME orvant-panel.png)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/orvant-panel-256.png
        DESTINATION ${ORVANT_ICON_DIR}/256x256/apps RENAME orvant-panel.png)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/orvant-panel.svg
        DESTINATION ${ORVANT_ICON_DIR}/scalable/apps)

# Software centres link the project's home page and show the screenshots from the web: this is
# where the project and the pictures of docs/ are published. Both are placeholders until set.
set(ORVANT_HOMEPAGE_URL "https://orvant-panel.morlanik.invalid"
    CACHE STRING "Web address of the project's home page")
set(ORVANT_SCREENSHOT_BASE_URL "${ORVANT_HOMEPAGE_URL}/docs"
    CACHE STRING "Web address of the folder that holds docs/panel.png and docs/virtual-module.png")

# The products the udev rule opens to desktop users, as modalias entries, so that a software
# centre can offer the panel when such a module is plugged in. Read from the one table of
# FTDI products, driver/ftdiproducts.cpp (its rows "{0x6001, 1}, // FT232R"), and the vendor
# id of driver/ftdiproducts.h; uppercase hex digits, as the modalias of the kernel has them.
# tst_installtree (metainfoProvidesEveryProduct) checks the entries against the table itself,
# so that a row this reading misses fails the quick tests.
set(products_header ${PROJECT_SOURCE_DIR}/driver/ftdiproducts.h)
set(products_table ${PROJECT_SOURCE_DIR}/driver/ftdiproducts.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${products_header} ${products_table})
file(STRINGS ${products_header} vendor REGEX "FtdiVendorId = 0x[0-9a-fA-F]+;")
string(REGEX REPLACE ".*= 0x([0-9a-fA-F]+).*" "\\1" vendor "${vendor}")
file(STRINGS ${products_table} rows REGEX "^ *[{]0x[0-9a-fA-F]+, [0-9]+[}],")
if(NOT vendor MATCHES "^[0-9a-fA-F]+$" OR NOT rows)
    message(FATAL_ERROR "No FTDI vendor id or products found in ${products_header} and ${products_table}")
endif()
string(TOUPPER "${vendor}" vendor)
set(ORVANT_MODALIASES)
foreach(row IN LISTS rows)
    string(REGEX REPLACE "^ *[{]0x([0-9a-fA-F]+),.*" "\\1" product "${row}")
    string(TOUPPER "${product}" product)
    list(APPEND ORVANT_MODALIASES "    <modalias>usb:v${vendor}p${product}d*</modalias>")
endforeach()
list(JOIN ORVANT_MODALIASES "\n" ORVANT_MODALIASES)

# The developer, as the AppStream of the system the package is built for reads it: AppStream
# 1.0 (Debian 13) has <developer> and reports <developer_name> as deprecated; AppStream 0.16
# (Debian 12) knows only <developer_name>. Without appstreamcli, the current form.
set(developer_name Morlanik)
find_program(ORVANT_APPSTREAMCLI appstreamcli)
set(appstream_version 1.0)
if(ORVANT_APPSTREAMCLI)
    execute_process(COMMAND ${ORVANT_APPSTREAMCLI} --version OUTPUT_VARIABLE appstream_version
                    ERROR_QUIET)
    string(REGEX MATCH "[0-9]+\\.[0-9]+(\\.[0-9]+)?" appstream_version "${appstream_version}")
endif()
if(appstream_version AND appstream_version VERSION_LESS 1.0)
    set(ORVANT_METAINFO_DEVELOPER "  <developer_name>${developer_name}</developer_name>")
else()
    set(ORVANT_METAINFO_DEVELOPER
        "  <developer id=\"com.tavril\">\n    <name>${developer_name}</name>\n  </developer>")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/${ORVANT_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${ORVANT_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${ORVANT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the changelog are installed compressed, as Debian's policy asks: with
# gzip -9n, which leaves the file's name and time out of the header, so that the same sources
# make the same files.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
find_program(ORVANT_GZIP gzip)
if(ORVANT_GZIP)
    set(compressed)
    set(pages orvant-panel.1 orvant-io.1 orvant-module-check.1)
    foreach(source ${pages} changelog)
        set(output ${PROJECT_BINARY_DIR}/packaging/${source}.gz)
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/${source}
                    ${PROJECT_BINARY_DIR}/packaging/${source}
            COMMAND ${ORVANT_GZIP} -9nf ${PROJECT_BINARY_DIR}/packaging/${source}
            DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${source}
            COMMENT "Compressing ${source}"
            VERBATIM)
        list(APPEND compressed ${output})
    endforeach()
    add_custom_target(orvant_compressed_docs ALL DEPENDS ${compressed})
    foreach(page ${pages})
        install(FILES ${PROJECT_BINARY_DIR}/packaging/${page}.gz
                DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()
    install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
    message(STATUS "manual page and changelog: not installed (gzip not found)")
endif()

set(ORVANT_PACKAGE_MAINTAINER "Morlanik orvant-panel maintainers <orvant-panel@morlanik.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME orvant-panel)
set(CPACK_PACKAGE_VENDOR Morlanik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test panel for ORVANT USB I/O modules")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ORVANT_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary first and indents each of these lines by one space.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A desktop panel for the eight data lines D0 to D7 of an ORVANT USB I/O module,
an FTDI chip in asynchronous bit-bang mode: count and open the modules, choose
a baud rate, make each line an input or an output, and set the outputs.
The window speaks German. Started with --driver simulated it works without
hardware and shows the simulated module in a second window.
.
Two programs for the shell come with it: orvant-io lists the modules (serial
number, USB path), reads the levels of the lines and sets single lines from
scripts; orvant-module-check checks every line of a module for stuck and
shorted lines.")
# The run-time libraries come from dpkg-shlibdeps. Named by hand: the window's font falls
# back to Liberation Sans, which no library pulls in, and Qt's further platform plugins,
# which Qt's own packages only recommend.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-qpa-plugins")
# Qt's wayland plugin, recommended: Debian's desktops (GNOME, KDE Plasma) run on Wayland, and
# with the plugin the panel is a Wayland client of its own, which the desktop ties to its menu
# entry and icon by the app id (the desktop file name) and scales as it scales everything
# else; the start-up, the view and the window are tested on Weston with it. Without it Qt
# takes X11 through XWayland, which works too, so the plugin is not a dependency: whoever
# leaves out recommended packages still gets a working panel.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
