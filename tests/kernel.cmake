# SPDX-License-Identifier: MIT
# The kernel leg: the panel on a real Linux kernel and its ftdi_sio driver, with QEMU's USB
# serial chip. scripts/test-kernel.sh boots the guest and runs tst_kernelusb there; anywhere
# else it skips. panel_remote (tests/support/) is the program on its own start-up, clicked from
# stdin.
if(NOT TARGET PkgConfig::LIBFTDI1)
    return()
endif()
orvant_add_test(tst_kernelusb kernel/tst_kernelusb.cpp DEPENDS panel_remote orvant-module-check)
