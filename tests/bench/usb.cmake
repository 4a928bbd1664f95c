# SPDX-License-Identifier: MIT
# USB traffic, the serial port check and orvant-io's commands on the emulated module: need the libftdi backend and umockdev.
include(${PROJECT_SOURCE_DIR}/tests/fakes/emulatedusb.cmake)
if(TARGET PkgConfig::LIBFTDI1 AND TARGET orvant_emulatedft232r)
    add_executable(bench_usb bench_usb.cpp)
    target_link_libraries(bench_usb PRIVATE orvant_core orvant_emulatedft232r)
    # What the check for programs on the serial port costs "öffnen" on a busy machine.
    add_executable(bench_serialportscan bench_serialportscan.cpp)
    target_link_libraries(bench_serialportscan PRIVATE orvant_core orvant_emulatedft232r)
    # orvant-io's whole time as a process, for each of its commands.
    add_executable(bench_orvantio bench_orvantio.cpp)
    target_link_libraries(bench_orvantio PRIVATE orvant_core orvant_emulatedft232r)
    target_compile_definitions(bench_orvantio PRIVATE BENCH_ORVANT_IO="$<TARGET_FILE:orvant-io>")
    add_dependencies(bench_orvantio orvant-io)
endif()
