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
endif()
# 10,000 sequences take about two and a half minutes on one core.
set_tests_properties(tst_modelsequences PROPERTIES TIMEOUT 1200)
