# SPDX-License-Identifier: MIT
# What the backends share and the two hardware backends, added to orvant_core (the
# interface, the simulated backend and the trace are in the top CMakeLists.txt).

# Shared by the backends, and the vendor library loaded at run time (always built).
target_sources(orvant_core PRIVATE
    driver/livehandles.h
    driver/driverproblem.h
    driver/driverreport.h driver/driverreport.cpp
    driver/diagnosticline.h driver/diagnosticline.cpp
    driver/releaseatexit.h driver/releaseatexit.cpp
    driver/shownvalue.h driver/shownvalue.cpp
    driver/ftdiproducts.h driver/ftdiproducts.cpp
    driver/librarysearch.h driver/librarysearch.cpp
    driver/d2xxapi.h
    driver/d2xxdriver.h driver/d2xxdriver.cpp)
target_link_libraries(orvant_core PUBLIC Qt6::Core)

# libftdi1 over libusb, when the build machine has it. Not on Windows, where the build
# machine's pkg-config would only offer its own (Linux) libraries.
if(NOT WIN32)
    find_package(PkgConfig)
endif()
if(PkgConfig_FOUND)
    pkg_check_modules(LIBFTDI1 IMPORTED_TARGET libftdi1)
    pkg_check_modules(LIBUSB1 IMPORTED_TARGET libusb-1.0)
endif()
if(LIBFTDI1_FOUND AND LIBUSB1_FOUND)
    target_sources(orvant_core PRIVATE
        driver/ftdidevicelist.h driver/ftdidevicelist.cpp
        driver/libftdistatus.h driver/libftdistatus.cpp
        driver/serialportusers.h driver/serialportusers.cpp
        driver/kernelgiveback.h driver/kernelgiveback.cpp
        driver/libftdidriver.h driver/libftdidriver.cpp)
    target_compile_definitions(orvant_core PUBLIC ORVANT_HAVE_LIBFTDI)
    target_link_libraries(orvant_core PUBLIC PkgConfig::LIBFTDI1 PkgConfig::LIBUSB1)
    message(STATUS "libftdi backend: libftdi1 ${LIBFTDI1_VERSION}")
else()
    message(STATUS "libftdi backend: not built (pkg-config libftdi1 and libusb-1.0 needed)")
endif()

# The udev rule that lets desktop users open the modules.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    install(FILES packaging/udev/60-orvant-panel.rules DESTINATION lib/udev/rules.d)
endif()
