# SPDX-License-Identifier: MIT
# Two fakes of the vendor library, loaded at run time by the d2xx backend's tests: a complete
# one and one that lacks FT_Write. orvant_use_fake_ftd2xx(target) tells a test where they are.
foreach(fake fake_ftd2xx fake_ftd2xx_without_write)
    add_library(${fake} SHARED ${CMAKE_CURRENT_LIST_DIR}/fakeftd2xx.h
                               ${CMAKE_CURRENT_LIST_DIR}/fakeftd2xx.cpp)
    target_include_directories(${fake} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${fake} PRIVATE orvant_flags)
endforeach()
target_compile_definitions(fake_ftd2xx_without_write PRIVATE FAKE_D2XX_WITHOUT_WRITE)

function(orvant_use_fake_ftd2xx target)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fakelibraries.h)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    target_compile_definitions(${target} PRIVATE
        FAKE_D2XX_LIBRARY="$<TARGET_FILE:fake_ftd2xx>"
        FAKE_D2XX_LIBRARY_WITHOUT_WRITE="$<TARGET_FILE:fake_ftd2xx_without_write>")
    add_dependencies(${target} fake_ftd2xx fake_ftd2xx_without_write)
endfunction()
