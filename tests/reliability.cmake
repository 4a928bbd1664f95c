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

# Instrumented, a step takes several times as long; fewer sequences keep the sanitizer run
# within minutes. Under wine a step costs more, and more with each sequence: see
# docs/windows.md. ORVANT_MODEL_SEQUENCES asks for more. 10,000 sequences take about two and a
# half minutes on one core.
set(model_sequences)
if(ORVANT_SANITIZE OR (WIN32 AND CMAKE_CROSSCOMPILING))
    set(model_sequences ORVANT_MODEL_DEFAULT_SEQUENCES=2000)
endif()
orvant_add_test(tst_modelsequences tst_modelsequences.cpp TIMEOUT 1200
    LIBRARIES orvant_model DEFINITIONS ${model_sequences} PROPERTIES LABELS slow)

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

# The simulated backend under failures, unplugging, many open/close cycles and a long session.
orvant_add_test(tst_panelfaults tst_panelfaults.cpp SLOW openCloseCycles longSessionKeepsMemoryFlat
    MEASURE_MEMORY
    LIBRARIES orvant_reliability)

# The vendor-library backend driven by the panel, on the fakes of the library.
orvant_add_test(tst_d2xxfaults tst_d2xxfaults.cpp SLOW openCloseCycles MEASURE_MEMORY
    FAKE_FTD2XX LIBRARIES orvant_reliability)

# The libftdi backend driven by the panel, on the emulated FT232R.
orvant_add_test(tst_libftdifaults tst_libftdifaults.cpp
    reliability/contextcounter.h reliability/contextcounter.cpp
    EMULATED_USB TIMEOUT 600 SLOW openCloseCycles MEASURE_MEMORY
    LIBRARIES orvant_reliability PkgConfig::LIBFTDI1 PkgConfig::LIBUSB1 ${CMAKE_DL_LIBS})
