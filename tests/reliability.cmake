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
    # Under wine a step costs more, and more with each sequence: see docs/windows.md.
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

# The vendor-library backend driven by the panel, on the fakes of the library.
orvant_add_test(tst_d2xxfaults tst_d2xxfaults.cpp SLOW openCloseCycles)
target_link_libraries(tst_d2xxfaults PRIVATE orvant_reliability)
orvant_use_fake_ftd2xx(tst_d2xxfaults)
orvant_measure_memory(${tst_d2xxfaults_TESTS})

# The libftdi backend driven by the panel, on the emulated FT232R.
orvant_add_test(tst_libftdifaults tst_libftdifaults.cpp
    reliability/contextcounter.h reliability/contextcounter.cpp
    EMULATED_USB TIMEOUT 600 SLOW openCloseCycles)
if(TARGET tst_libftdifaults)
    target_link_libraries(tst_libftdifaults PRIVATE orvant_reliability
        PkgConfig::LIBFTDI1 PkgConfig::LIBUSB1 ${CMAKE_DL_LIBS})
    orvant_measure_memory(${tst_libftdifaults_TESTS})
endif()
