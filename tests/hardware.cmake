# SPDX-License-Identifier: MIT
# Tests of the hardware backends: the vendor library's backend on its fakes, libftdi1 and
# libusb against the emulated FT232R.
orvant_add_test(tst_d2xxdriver tst_d2xxdriver.cpp)
orvant_use_fake_ftd2xx(tst_d2xxdriver)

# Where the program takes the vendor library from: the program on its own start-up, which
# clicks "suchen", with the fake under the vendor's file name in one folder or another.
add_executable(panel_searcher support/panelsearcher.cpp)
target_link_libraries(panel_searcher PRIVATE orvant_core Qt6::Test)
orvant_add_test(tst_librarysearch tst_librarysearch.cpp
    ENVIRONMENT "ORVANT_PANEL_SEARCHER=$<TARGET_FILE:panel_searcher>")
orvant_use_fake_ftd2xx(tst_librarysearch)
add_dependencies(tst_librarysearch panel_searcher)
if(WIN32)
    # It puts the fake into the system folder, where every other test's d2xx backend would
    # find it.
    set_tests_properties(tst_librarysearch PROPERTIES RUN_SERIAL TRUE)
endif()

# The reason behind a failure text as the tool tip of the control that shows it, on the
# simulated backend and the vendor library's fakes.
orvant_add_test(tst_failurereason tst_failurereason.cpp)
orvant_use_fake_ftd2xx(tst_failurereason)

orvant_add_test(tst_libftdidriver tst_libftdidriver.cpp EMULATED_USB TIMEOUT 120)
# The backend when another program holds the module, and when the module stops answering.
orvant_add_test(tst_libftdibusy tst_libftdibusy.cpp EMULATED_USB TIMEOUT 120)
orvant_add_test(tst_libftditimeout tst_libftditimeout.cpp EMULATED_USB TIMEOUT 120)

# The serial port of a module's interface and who has it open, on trees made to look like
# sysfs and /proc (Linux only, as the libftdi backend).
if(TARGET PkgConfig::LIBFTDI1)
    orvant_add_test(tst_serialportusers tst_serialportusers.cpp)
    # The give-backs to the serial driver in threads of their own.
    orvant_add_test(tst_kernelgiveback tst_kernelgiveback.cpp)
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
if(TARGET orvant-module-check)
    orvant_add_test(tst_modulecheck tst_modulecheck.cpp EMULATED_USB)
endif()
if(TARGET tst_modulecheck)
    target_link_libraries(tst_modulecheck PRIVATE orvant_outputpipe)
    target_compile_definitions(tst_modulecheck PRIVATE
        ORVANT_MODULE_CHECK="$<TARGET_FILE:orvant-module-check>")
    add_dependencies(tst_modulecheck orvant-module-check)
endif()

# The serial port's check where another process holds a file of a file system that has stopped
# answering, and where /proc is too slow to read in time: a FUSE file system of the test's own
# (libfuse3), and the panel and the module check on the emulated module.
if(ORVANT_EMULATED_USB AND TARGET orvant_modulecheck)
    pkg_check_modules(FUSE3 IMPORTED_TARGET fuse3)
    if(FUSE3_FOUND)
        add_executable(stalling_fs fakes/stallingfs.cpp)
        target_link_libraries(stalling_fs PRIVATE PkgConfig::FUSE3 orvant_flags)
        orvant_add_test(tst_serialportscan tst_serialportscan.cpp
            fakes/stallingfilesystem.h fakes/stallingfilesystem.cpp EMULATED_USB TIMEOUT 120)
        target_link_libraries(tst_serialportscan PRIVATE orvant_modulecheck)
        target_compile_definitions(tst_serialportscan PRIVATE
            ORVANT_STALLING_FS="$<TARGET_FILE:stalling_fs>")
        add_dependencies(tst_serialportscan stalling_fs)
    else()
        message(STATUS "tst_serialportscan: not built (needs libfuse3: libfuse3-dev)")
    endif()
endif()
