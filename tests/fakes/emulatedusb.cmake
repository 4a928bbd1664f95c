# SPDX-License-Identifier: MIT
# The FT232R emulated with umockdev, as a library for the tests and the USB benchmark.
# Defines orvant_emulatedft232r when umockdev is there.
# umockdev emulates Linux's /sys and /dev: nothing to build for Windows.
if(NOT TARGET orvant_emulatedft232r AND NOT WIN32)
    find_package(PkgConfig)
    if(PkgConfig_FOUND)
        pkg_check_modules(UMOCKDEV IMPORTED_TARGET umockdev-1.0)
    endif()
    if(UMOCKDEV_FOUND)
        add_library(orvant_emulatedft232r STATIC
            ${CMAKE_CURRENT_LIST_DIR}/emulatedft232r.h
            ${CMAKE_CURRENT_LIST_DIR}/emulatedft232r.cpp)
        target_link_libraries(orvant_emulatedft232r PUBLIC Qt6::Core PkgConfig::UMOCKDEV
                                                           orvant_flags)
        target_include_directories(orvant_emulatedft232r PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    endif()
endif()
