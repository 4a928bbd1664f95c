# SPDX-License-Identifier: MIT
# The driver layer, added to orvant_core: the driver interface and what every backend
# shares here, then each backend from its own folder.

target_sources(orvant_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/driver.h
    ${CMAKE_CURRENT_LIST_DIR}/ftstatus.h
    ${CMAKE_CURRENT_LIST_DIR}/driverproblem.h
    ${CMAKE_CURRENT_LIST_DIR}/livehandles.h
    ${CMAKE_CURRENT_LIST_DIR}/drivercall.h ${CMAKE_CURRENT_LIST_DIR}/drivercall.cpp
    ${CMAKE_CURRENT_LIST_DIR}/listedtext.h ${CMAKE_CURRENT_LIST_DIR}/listedtext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/passthroughdriver.h ${CMAKE_CURRENT_LIST_DIR}/passthroughdriver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/observeddriver.h ${CMAKE_CURRENT_LIST_DIR}/observeddriver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/calltrace.h ${CMAKE_CURRENT_LIST_DIR}/calltrace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/driverreport.h ${CMAKE_CURRENT_LIST_DIR}/driverreport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/diagnosticline.h ${CMAKE_CURRENT_LIST_DIR}/diagnosticline.cpp
    ${CMAKE_CURRENT_LIST_DIR}/releaseatexit.h ${CMAKE_CURRENT_LIST_DIR}/releaseatexit.cpp
    # The FTDI products the panel takes for modules: the libftdi backend looks for them, and
    # packaging/packaging.cmake reads the table for the udev rule's metadata on any build.
    ${CMAKE_CURRENT_LIST_DIR}/ftdiproducts.h ${CMAKE_CURRENT_LIST_DIR}/ftdiproducts.cpp)
target_link_libraries(orvant_core PUBLIC Qt6::Core)

# Always built: the simulated module and the vendor library's backend (loaded at run time).
include(${CMAKE_CURRENT_LIST_DIR}/simulated/simulated.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/d2xx/d2xx.cmake)
# Where the build machine has libftdi1 and libusb.
include(${CMAKE_CURRENT_LIST_DIR}/libftdi/libftdi.cmake)
