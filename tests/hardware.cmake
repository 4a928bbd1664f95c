# SPDX-License-Identifier: MIT
# Tests of the hardware backends: the vendor library's backend on its fakes, libftdi1 and
# libusb against the emulated FT232R.
orvant_add_test(tst_d2xxdriver tst_d2xxdriver.cpp FAKE_FTD2XX)

# Where the program takes the vendor library from: the program on its own start-up, which
# clicks "suchen", with the fake under the vendor's file name in one folder or another.
set(library_search)
if(WIN32)
    # It puts the fake into the system folder, where every other test's d2xx backend would
    # find it.
    set(library_search PROPERTIES RUN_SERIAL TRUE)
endif()
orvant_add_test(tst_librarysearch tst_librarysearch.cpp FAKE_FTD2XX DEPENDS panel_remote
    ENVIRONMENT "ORVANT_PANEL_REMOTE=$<TARGET_FILE:panel_remote>" ${library_search})

# The reason behind a failure text as the tool tip of the control that shows it, on the
# simulated backend and the vendor library's fakes.
orvant_add_test(tst_failurereason tst_failurereason.cpp FAKE_FTD2XX)

orvant_add_test(tst_libftdidriver tst_libftdidriver.cpp EMULATED_USB TIMEOUT 120)
# The backend when another program holds the module, and when the module stops answering.
orvant_add_test(tst_libftdibusy tst_libftdibusy.cpp EMULATED_USB TIMEOUT 120)
orvant_add_test(tst_libftditimeout tst_libftditimeout.cpp EMULATED_USB TIMEOUT 120)
# "öffnen" and the module check while the kernel holds the module for another program.
orvant_add_test(tst_kernelbusy tst_kernelbusy.cpp EMULATED_USB TIMEOUT 120
    LIBRARIES orvant_modulecheck)

# The serial port of a module's interface and who has it open, on trees made to look like
# sysfs and /proc (Linux only, as the libftdi backend).
orvant_add_test(tst_serialportusers tst_serialportusers.cpp
    LIBRARIES PkgConfig::LIBFTDI1 orvant_faketree)
# What sysfs shows of a USB device, which the backend and the module check read.
orvant_add_test(tst_usbsysfs tst_usbsysfs.cpp LIBRARIES PkgConfig::LIBFTDI1 orvant_faketree)
# The give-backs to the serial driver in threads of their own.
orvant_add_test(tst_kernelgiveback tst_kernelgiveback.cpp LIBRARIES PkgConfig::LIBFTDI1)
# The backend's USB calls that are waited for a bounded time.
orvant_add_test(tst_boundedcall tst_boundedcall.cpp LIBRARIES PkgConfig::LIBFTDI1)

# The udev rule for desktop users: its syntax and its installation (Linux only).
if(NOT WIN32)
    orvant_add_test(tst_udevrule tst_udevrule.cpp
        DEFINITIONS ORVANT_UDEV_RULE="${PROJECT_SOURCE_DIR}/packaging/udev/60-orvant-panel.rules"
                    ORVANT_CMAKE_COMMAND="${CMAKE_COMMAND}"
                    ORVANT_BINARY_DIR="${PROJECT_BINARY_DIR}")
endif()

# The module check's verdicts on the lines, from modules with known faults.
orvant_add_test(tst_linediagnosis tst_linediagnosis.cpp LIBRARIES orvant_modulecheck)

# The module check program against the emulated FT232R, run as a technician runs it: on its
# own start-up with a /proc of its own (module_check_testbed, tests/support/), and once as
# built, on the machine's /proc.
orvant_add_test(tst_modulecheck tst_modulecheck.cpp EMULATED_USB
    LIBRARIES orvant_outputpipe DEPENDS module_check_testbed orvant-module-check
    DEFINITIONS ORVANT_MODULE_CHECK="$<TARGET_FILE:module_check_testbed>"
                ORVANT_MODULE_CHECK_AS_BUILT="$<TARGET_FILE:orvant-module-check>")

# The serial port's check where another process holds a file of a file system that has stopped
# answering, and where /proc is too slow to read in time (stalling_fs, tests/fakes/), and the
# panel and the module check on the emulated module.
orvant_add_test(tst_serialportscan tst_serialportscan.cpp EMULATED_USB TIMEOUT 120
    LIBRARIES orvant_modulecheck orvant_stallingfilesystem)

# orvant-io against the emulated FT232R, one process a command: the lines set in one run as
# the next finds them.
orvant_add_test(tst_orvantiousb tst_orvantiousb.cpp EMULATED_USB TIMEOUT 120 DEPENDS orvant-io
    DEFINITIONS ORVANT_IO="$<TARGET_FILE:orvant-io>")

# The module check program on the simulated backend, with the faults of its --fault.
orvant_add_test(tst_modulechecksimulated tst_modulechecksimulated.cpp DEPENDS orvant-module-check
    DEFINITIONS ORVANT_MODULE_CHECK="$<TARGET_FILE:orvant-module-check>")

# Holders of the serial port that name it otherwise than the panel: in chroots, containers
# (mount namespaces of their own), through nodes made elsewhere, and a FUSE file system under
# /dev/shm that does not answer; each row on a /proc of the test's own.
orvant_add_test(tst_serialportholders tst_serialportholders.cpp TIMEOUT 120
    LIBRARIES PkgConfig::LIBFTDI1 orvant_stallingfilesystem)
