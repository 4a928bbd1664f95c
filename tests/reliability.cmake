# SPDX-License-Identifier: MIT
# Model-based sequences, fault and endurance tests; their helpers are in model/ and
# reliability/.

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

# The simulated backend under failures, unplugging, many open/close cycles and a long session.
orvant_add_test(tst_panelfaults tst_panelfaults.cpp SLOW openCloseCycles longSessionKeepsMemoryFlat
    MEASURE_MEMORY
    LIBRARIES orvant_reliability)

# The vendor-library backend driven by the panel, on the fakes of the library.
orvant_add_test(tst_d2xxfaults tst_d2xxfaults.cpp SLOW openCloseCycles MEASURE_MEMORY
    FAKE_FTD2XX LIBRARIES orvant_reliability)

# The libftdi backend driven by the panel, on the emulated FT232R.
orvant_add_test(tst_libftdifaults tst_libftdifaults.cpp
    EMULATED_USB TIMEOUT 600 SLOW openCloseCycles MEASURE_MEMORY
    LIBRARIES orvant_reliability orvant_contextcounter)
