# SPDX-License-Identifier: MIT
# The driver contract: one table of cases (contract/tst_drivercontract.cpp) that every backend
# keeps, run by one test executable per backend on that backend's fixture.
add_library(orvant_drivercontract STATIC
    contract/drivercontract.h contract/tst_drivercontract.cpp)
target_include_directories(orvant_drivercontract PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/contract)
target_link_libraries(orvant_drivercontract PUBLIC orvant_testsupport)

orvant_add_test(tst_contract_simulated contract/simulatedbackend.cpp)
target_link_libraries(tst_contract_simulated PRIVATE orvant_drivercontract)

orvant_add_test(tst_contract_d2xx contract/d2xxbackend.cpp fakes/fakelibraries.h)
target_link_libraries(tst_contract_d2xx PRIVATE orvant_drivercontract)
target_include_directories(tst_contract_d2xx PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(tst_contract_d2xx PRIVATE
    FAKE_D2XX_LIBRARY="$<TARGET_FILE:fake_ftd2xx>"
    FAKE_D2XX_LIBRARY_WITHOUT_WRITE="$<TARGET_FILE:fake_ftd2xx_without_write>")
add_dependencies(tst_contract_d2xx fake_ftd2xx fake_ftd2xx_without_write)

# Like the backend's own test, on the emulated FT232R and started through umockdev-wrapper.
if(TARGET tst_libftdidriver AND TARGET orvant_emulatedft232r)
    orvant_add_test(tst_contract_libftdi contract/libftdibackend.cpp
        LAUNCHER ${UMOCKDEV_WRAPPER})
    target_link_libraries(tst_contract_libftdi PRIVATE orvant_drivercontract
                                                       orvant_emulatedft232r)
    target_include_directories(tst_contract_libftdi PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    # The preload is not the first library; the options of the run are kept.
    set_tests_properties(tst_contract_libftdi PROPERTIES
        ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::verify_asan_link_order=0")
endif()
