# SPDX-License-Identifier: MIT
# The driver contract: one table of cases (contract/tst_drivercontract.cpp) that every backend
# keeps, run by one test executable per backend on that backend's fixture.
add_library(orvant_drivercontract STATIC
    contract/drivercontract.h contract/tst_drivercontract.cpp)
target_include_directories(orvant_drivercontract PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/contract)
target_link_libraries(orvant_drivercontract PUBLIC orvant_testsupport)

orvant_add_test(tst_contract_simulated contract/simulatedbackend.cpp
    LIBRARIES orvant_drivercontract)
orvant_add_test(tst_contract_d2xx contract/d2xxbackend.cpp
    FAKE_FTD2XX LIBRARIES orvant_drivercontract)
orvant_add_test(tst_contract_libftdi contract/libftdibackend.cpp
    EMULATED_USB LIBRARIES orvant_drivercontract)
