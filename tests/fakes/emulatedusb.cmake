# SPDX-License-Identifier: MIT
# The FT232R emulated with umockdev, as a library for the tests and the USB benchmark: the
# USB node (emulatedft232r) and the chip behind it (ft232rchip).
# Defines orvant_emulatedft232r when umockdev is there, and sets ORVANT_EMULATED_USB when the
# tests can run on it: with the libftdi backend, and umockdev-wrapper to start them, which
# preloads the library that redirects /sys and /dev to the testbed.
# umockdev emulates Linux's /sys and /dev: nothing to build for Windows.
if(NOT TARGET orvant_emulatedft232r AND NOT WIN32)
    find_package(PkgConfig)
    if(PkgConfig_FOUND)
        pkg_check_modules(UMOCKDEV IMPORTED_TARGET umockdev-1.0)
    endif()
    if(UMOCKDEV_FOUND)
        add_library(orvant_emulatedft232r STATIC
            ${CMAKE_CURRENT_LIST_DIR}/usbtransfer.h ${CMAKE_CURRENT_LIST_DIR}/usbtransfer.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ft232rchip.h ${CMAKE_CURRENT_LIST_DIR}/ft232rchip.cpp
            ${CMAKE_CURRENT_LIST_DIR}/emulatedft232r.h
            ${CMAKE_CURRENT_LIST_DIR}/emulatedft232r.cpp)
        target_link_libraries(orvant_emulatedft232r PUBLIC Qt6::Core PkgConfig::UMOCKDEV
                                                           orvant_core orvant_flags)
        target_include_directories(orvant_emulatedft232r PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    endif()
    find_program(UMOCKDEV_WRAPPER umockdev-wrapper)
endif()
if(TARGET orvant_emulatedft232r AND TARGET PkgConfig::LIBFTDI1 AND UMOCKDEV_WRAPPER)
    set(ORVANT_EMULATED_USB TRUE)
else()
    set(ORVANT_EMULATED_USB FALSE)
endif()
