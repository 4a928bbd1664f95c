# SPDX-License-Identifier: MIT
# USB traffic on the emulated module: needs the libftdi backend and umockdev.
include(${PROJECT_SOURCE_DIR}/tests/fakes/emulatedusb.cmake)
if(TARGET PkgConfig::LIBFTDI1 AND TARGET orvant_emulatedft232r)
    add_executable(bench_usb bench_usb.cpp)
    target_link_libraries(bench_usb PRIVATE orvant_core orvant_emulatedft232r)
endif()
