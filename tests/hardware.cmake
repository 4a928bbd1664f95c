# Tests of the hardware backends (libftdi on an emulated device, the vendor library faked).

# Two fakes of the vendor library: a complete one and one that lacks FT_Write.
foreach(fake fake_ftd2xx fake_ftd2xx_without_write)
    add_library(${fake} SHARED fakeftd2xx/fakeftd2xx.h fakeftd2xx/fakeftd2xx.cpp)
    target_include_directories(${fake} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${fake} PRIVATE orvant_flags)
endforeach()
target_compile_definitions(fake_ftd2xx_without_write PRIVATE FAKE_D2XX_WITHOUT_WRITE)

orvant_add_test(tst_d2xxdriver tst_d2xxdriver.cpp fakeftd2xx/fakelibraries.h)
target_compile_definitions(tst_d2xxdriver PRIVATE
    FAKE_D2XX_LIBRARY="$<TARGET_FILE:fake_ftd2xx>"
    FAKE_D2XX_LIBRARY_WITHOUT_WRITE="$<TARGET_FILE:fake_ftd2xx_without_write>")
add_dependencies(tst_d2xxdriver fake_ftd2xx fake_ftd2xx_without_write)

# libftdi1 and libusb against an FT232R emulated with umockdev. The test runs under
# umockdev-wrapper, which preloads the library that redirects /sys and /dev to the testbed.
include(emulatedusb.cmake)
find_program(UMOCKDEV_WRAPPER umockdev-wrapper)
if(TARGET PkgConfig::LIBFTDI1 AND TARGET orvant_emulatedft232r AND UMOCKDEV_WRAPPER)
    # As orvant_add_test(), but started through the wrapper.
    add_executable(tst_libftdidriver tst_libftdidriver.cpp)
    target_link_libraries(tst_libftdidriver PRIVATE orvant_testsupport orvant_emulatedft232r)
    add_test(NAME tst_libftdidriver
        COMMAND ${UMOCKDEV_WRAPPER} $<TARGET_FILE:tst_libftdidriver>)
    set_tests_properties(tst_libftdidriver PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=verify_asan_link_order=0"
        TIMEOUT 120)
else()
    message(STATUS "tst_libftdidriver: not built (needs libftdi1, umockdev-1.0 and "
                   "umockdev-wrapper)")
endif()

# The udev rule for desktop users: its syntax and its installation (Linux only).
if(NOT WIN32)
    orvant_add_test(tst_udevrule tst_udevrule.cpp)
    target_compile_definitions(tst_udevrule PRIVATE
        ORVANT_UDEV_RULE="${PROJECT_SOURCE_DIR}/packaging/udev/60-orvant-panel.rules"
        ORVANT_CMAKE_COMMAND="${CMAKE_COMMAND}"
        ORVANT_BINARY_DIR="${PROJECT_BINARY_DIR}")
endif()
