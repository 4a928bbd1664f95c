# SPDX-License-Identifier: MIT
# The kernel leg: the panel on a real Linux kernel and its ftdi_sio driver, with QEMU's USB
# serial chip (tst_kernelusb) and with an FT232R of our own on the kernel's gadget side
# (tst_kernelgadget, ft232r_gadget). scripts/test-kernel.sh boots the guest and runs them
# there; anywhere else they skip. panel_remote (tests/support/) is the program on its own
# start-up, clicked from stdin.
if(NOT TARGET PkgConfig::LIBFTDI1)
    return()
endif()

find_package(Threads REQUIRED)
# No Qt: the chip is plain C++ on the kernel's FunctionFS, with the lines of fakes/ft232rmodel.h.
add_executable(ft232r_gadget kernel/ft232rgadget.cpp)
target_include_directories(ft232r_gadget PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ft232r_gadget PRIVATE Threads::Threads orvant_flags)

add_library(orvant_kernelleg STATIC kernel/kernelleg.h kernel/kernelleg.cpp)
target_link_libraries(orvant_kernelleg PUBLIC orvant_testsupport)

orvant_add_test(tst_kernelusb kernel/tst_kernelusb.cpp
    LIBRARIES orvant_kernelleg DEPENDS panel_remote orvant-module-check)
orvant_add_test(tst_kernelgadget kernel/tst_kernelgadget.cpp
    LIBRARIES orvant_kernelleg DEPENDS panel_remote orvant-module-check orvant-io ft232r_gadget)
