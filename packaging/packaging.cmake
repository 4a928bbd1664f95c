# Installation of the desktop entry, icons and udev rule, and the Debian package.
#
# The program itself and the udev rule are installed where they are built; this file adds the
# desktop entry and the icons of the hicolor theme, and packs whatever the install step puts
# in place into one .deb with CPack.

set(ORVANT_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/orvant-panel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The 32-pixel icon is the one the window shows; the others are drawn after the same design.
install(FILES ${PROJECT_SOURCE_DIR}/main/icons/orvant-panel-32.png
        DESTINATION ${ORVANT_ICON_DIR}/32x32/apps RENAME orvant-panel.png)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/orvant-panel-256.png
        DESTINATION ${ORVANT_ICON_DIR}/256x256/apps RENAME orvant-panel.png)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/orvant-panel.svg
        DESTINATION ${ORVANT_ICON_DIR}/scalable/apps)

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
hardware and shows the simulated module in a second window.")
# The run-time libraries come from dpkg-shlibdeps. Named by hand: the window's font falls
# back to Liberation Sans, which no library pulls in, and Qt's platform plugins (X11,
# Wayland), which Qt's own packages only recommend.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-qpa-plugins")

include(CPack)
