# SPDX-License-Identifier: MIT
# The backend on libftdi1 over libusb, when the build machine has both, with what it reads of
# the kernel (sysfs, /proc) and the give-back of the interface to the serial driver; and the
# udev rule that lets desktop users open the modules.

# Not on Windows, where the build machine's pkg-config would only offer its own (Linux)
# libraries.
if(NOT WIN32)
    find_package(PkgConfig)
endif()
if(PkgConfig_FOUND)
    pkg_check_modules(LIBFTDI1 IMPORTED_TARGET libftdi1)
    pkg_check_modules(LIBUSB1 IMPORTED_TARGET libusb-1.0)
endif()
if(LIBFTDI1_FOUND AND LIBUSB1_FOUND)
    target_sources(orvant_core PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/ftdidevicelist.h ${CMAKE_CURRENT_LIST_DIR}/ftdidevicelist.cpp
        ${CMAKE_CURRENT_LIST_DIR}/libftdistatus.h ${CMAKE_CURRENT_LIST_DIR}/libftdistatus.cpp
        ${CMAKE_CURRENT_LIST_DIR}/usbsysfs.h ${CMAKE_CURRENT_LIST_DIR}/usbsysfs.cpp
        ${CMAKE_CURRENT_LIST_DIR}/mounttable.h ${CMAKE_CURRENT_LIST_DIR}/mounttable.cpp
        ${CMAKE_CURRENT_LIST_DIR}/serialportusers.h ${CMAKE_CURRENT_LIST_DIR}/serialportusers.cpp
        ${CMAKE_CURRENT_LIST_DIR}/kernelgiveback.h ${CMAKE_CURRENT_LIST_DIR}/kernelgiveback.cpp
        ${CMAKE_CURRENT_LIST_DIR}/boundedcall.h ${CMAKE_CURRENT_LIST_DIR}/boundedcall.cpp
        ${CMAKE_CURRENT_LIST_DIR}/givebackwatch.h ${CMAKE_CURRENT_LIST_DIR}/givebackwatch.cpp
        ${CMAKE_CURRENT_LIST_DIR}/libftdidriver.h ${CMAKE_CURRENT_LIST_DIR}/libftdidriver.cpp)
    target_compile_definitions(orvant_core PUBLIC ORVANT_HAVE_LIBFTDI)
    target_link_libraries(orvant_core PUBLIC PkgConfig::LIBFTDI1 PkgConfig::LIBUSB1)
    message(STATUS "libftdi backend: libftdi1 ${LIBFTDI1_VERSION}")
else()
    message(STATUS "libftdi backend: not built (pkg-config libftdi1 and libusb-1.0 needed)")
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    install(FILES packaging/udev/60-orvant-panel.rules DESTINATION lib/udev/rules.d)
endif()
