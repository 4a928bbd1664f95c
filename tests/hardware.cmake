# SPDX-License-Identifier: MIT
# Tests of the hardware backends (libftdi on an emulated device, the vendor library faked).

# Two fakes of the vendor library: a complete one and one that lacks FT_Write.
foreach(fake fake_ftd2xx fake_ftd2xx_without_write)
    add_library(${fake} SHARED fakes/fakeftd2xx.h fakes/fakeftd2xx.cpp)
    target_include_directories(${fake} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${fake} PRIVATE orvant_flags)
endforeach()
target_compile_definitions(fake_ftd2xx_without_write PRIVATE FAKE_D2XX_WITHOUT_WRITE)

orvant_add_test(tst_d2xxdriver tst_d2xxdriver.cpp fakes/fakelibraries.h)
target_compile_definitions(tst_d2xxdriver PRIVATE
    FAKE_D2XX_LIBRARY="$<TARGET_FILE:fake_ftd2xx>"
    FAKE_D2XX_LIBRARY_WITHOUT_WRITE="$<TARGET_FILE:fake_ftd2xx_without_write>")
add_dependencies(tst_d2xxdriver fake_ftd2xx fake_ftd2xx_without_write)

# libftdi1 and libusb against an FT232R emulated with umockdev. The test runs under
# umockdev-wrapper, which preloads the library that redirects /sys and /dev to the testbed.
include(fakes/emulatedusb.cmake)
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
    # The backend when another program holds the module, and when the module stops
    # answering; started as tst_libftdidriver is.
    foreach(test tst_libftdibusy tst_libftditimeout)
        add_executable(${test} ${test}.cpp)
        target_link_libraries(${test} PRIVATE orvant_testsupport orvant_emulatedft232r)
        add_test(NAME ${test} COMMAND ${UMOCKDEV_WRAPPER} $<TARGET_FILE:${test}>)
        set_tests_properties(${test} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
            ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::verify_asan_link_order=0"
            TIMEOUT 120)
    endforeach()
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

# The module check's verdicts on the lines, from modules with known faults.
if(TARGET orvant_modulecheck)
    orvant_add_test(tst_linediagnosis tst_linediagnosis.cpp)
    target_link_libraries(tst_linediagnosis PRIVATE orvant_modulecheck)
endif()

# The module check program against the emulated FT232R, run as a technician runs it.
if(TARGET tst_libftdidriver AND TARGET orvant-module-check)
    add_executable(tst_modulecheck tst_modulecheck.cpp)
    target_link_libraries(tst_modulecheck PRIVATE orvant_testsupport orvant_emulatedft232r)
    target_compile_definitions(tst_modulecheck PRIVATE
        ORVANT_MODULE_CHECK="$<TARGET_FILE:orvant-module-check>")
    add_dependencies(tst_modulecheck orvant-module-check)
    add_test(NAME tst_modulecheck COMMAND ${UMOCKDEV_WRAPPER} $<TARGET_FILE:tst_modulecheck>)
    set_tests_properties(tst_modulecheck PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::verify_asan_link_order=0"
        TIMEOUT 300)
endif()
