# SPDX-License-Identifier: MIT
# Model-based sequences, fault and endurance tests.

# The reference model of the window and the driver, and the runner that holds the real window
# against it.
add_library(orvant_model STATIC
    model/modelstep.h model/modelstep.cpp
    model/drivermodel.h model/drivermodel.cpp
    model/windowview.h model/windowview.cpp
    model/panelmodel.h model/panelmodel.cpp
    model/sequencerunner.h model/sequencerunner.cpp
    model/shrink.h model/shrink.cpp)
target_include_directories(orvant_model PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvant_model PUBLIC orvant_testsupport)

orvant_add_test(tst_modelsequences tst_modelsequences.cpp)
target_link_libraries(tst_modelsequences PRIVATE orvant_model)
if(ORVANT_SANITIZE)
    # Instrumented, a step takes several times as long; fewer sequences keep the sanitizer
    # run within minutes. ORVANT_MODEL_SEQUENCES asks for more.
    target_compile_definitions(tst_modelsequences PRIVATE ORVANT_MODEL_DEFAULT_SEQUENCES=2000)
elseif(WIN32 AND CMAKE_CROSSCOMPILING)
    # Under wine a step costs more, and more with each sequence: see the README.
    target_compile_definitions(tst_modelsequences PRIVATE ORVANT_MODEL_DEFAULT_SEQUENCES=2000)
endif()
# 10,000 sequences take about two and a half minutes on one core.
set_tests_properties(tst_modelsequences PROPERTIES TIMEOUT 1200 LABELS slow)

# The operations as fault tests start them, and resource counts of the test process for
# endurance checks.
add_library(orvant_reliability STATIC
    reliability/paneloperations.h reliability/paneloperations.cpp
    reliability/processresources.h reliability/processresources.cpp)
target_include_directories(orvant_reliability PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvant_reliability PUBLIC orvant_testsupport)
if(WIN32)
    target_link_libraries(orvant_reliability PRIVATE psapi)
endif()

# The simulated backend under failures, unplugging and many open/close cycles.
orvant_add_test(tst_panelfaults tst_panelfaults.cpp SLOW openCloseCycles)
target_link_libraries(tst_panelfaults PRIVATE orvant_reliability)

# Endurance tests measure resident memory. AddressSanitizer keeps freed blocks in a
# quarantine of up to 256 MB, which would read as growth; these tests run without it, on top
# of whatever ASAN_OPTIONS the run sets. Likewise without its fake stack, on which GCC 14's
# sanitizer (Debian 13; not GCC 12's) puts stack frames by default to catch their use after
# the function returned: its pages fill over the first thousands of cycles, about 3 MB. Use
# after free (and with GCC 14 use after return) is still caught by all other tests.
function(orvant_measure_memory)
    if(ORVANT_SANITIZE)
        set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT_MODIFICATION
            "ASAN_OPTIONS=string_append::quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_stack_use_after_return=0")
    endif()
endfunction()
orvant_measure_memory(${tst_panelfaults_TESTS})

# The vendor-library backend driven by the panel, on the fakes of the library that
# hardware.cmake builds for the backend's own tests.
if(TARGET fake_ftd2xx AND TARGET fake_ftd2xx_without_write)
    orvant_add_test(tst_d2xxfaults tst_d2xxfaults.cpp fakeftd2xx/fakelibraries.h
        SLOW openCloseCycles)
    target_link_libraries(tst_d2xxfaults PRIVATE orvant_reliability)
    target_compile_definitions(tst_d2xxfaults PRIVATE
        FAKE_D2XX_LIBRARY="$<TARGET_FILE:fake_ftd2xx>"
        FAKE_D2XX_LIBRARY_WITHOUT_WRITE="$<TARGET_FILE:fake_ftd2xx_without_write>")
    add_dependencies(tst_d2xxfaults fake_ftd2xx fake_ftd2xx_without_write)
    orvant_measure_memory(${tst_d2xxfaults_TESTS})
endif()

# The libftdi backend driven by the panel, on the emulated FT232R of the backend's own test
# and, like that test, started through umockdev-wrapper.
if(TARGET tst_libftdidriver AND TARGET orvant_emulatedft232r)
    orvant_add_test(tst_libftdifaults tst_libftdifaults.cpp
        reliability/contextcounter.h reliability/contextcounter.cpp
        LAUNCHER ${UMOCKDEV_WRAPPER} SLOW openCloseCycles)
    target_link_libraries(tst_libftdifaults PRIVATE orvant_reliability orvant_emulatedft232r
        PkgConfig::LIBFTDI1 PkgConfig::LIBUSB1 ${CMAKE_DL_LIBS})
    # The preload is not the first library, so AddressSanitizer must not insist on that; the
    # options of the run are kept.
    set_tests_properties(${tst_libftdifaults_TESTS} PROPERTIES
        ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::verify_asan_link_order=0"
        TIMEOUT 600)
    orvant_measure_memory(${tst_libftdifaults_TESTS})
endif()
