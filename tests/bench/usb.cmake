# USB traffic on the emulated module: needs the libftdi backend and umockdev.
if(TARGET PkgConfig::LIBFTDI1)
    find_package(PkgConfig)
    pkg_check_modules(BENCH_UMOCKDEV IMPORTED_TARGET umockdev-1.0)
    if(BENCH_UMOCKDEV_FOUND)
        add_executable(bench_usb bench_usb.cpp ${PROJECT_SOURCE_DIR}/tests/emulatedft232r.h
                                 ${PROJECT_SOURCE_DIR}/tests/emulatedft232r.cpp)
        target_link_libraries(bench_usb PRIVATE orvant_core PkgConfig::BENCH_UMOCKDEV)
    endif()
endif()
