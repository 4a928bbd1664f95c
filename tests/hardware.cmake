# Tests of the hardware backends (libftdi on an emulated device, the vendor library faked).

# Two fakes of the vendor library: a complete one and one that lacks FT_Write.
foreach(fake fake_ftd2xx fake_ftd2xx_without_write)
    add_library(${fake} SHARED fakeftd2xx/fakeftd2xx.h fakeftd2xx/fakeftd2xx.cpp)
    target_include_directories(${fake} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${fake} PRIVATE orvant_flags)
endforeach()
target_compile_definitions(fake_ftd2xx_without_write PRIVATE FAKE_D2XX_WITHOUT_WRITE)

orvant_add_test(tst_d2xxdriver tst_d2xxdriver.cpp fakeftd2xx/fakeftd2xx.h)
target_compile_definitions(tst_d2xxdriver PRIVATE
    FAKE_D2XX_LIBRARY="$<TARGET_FILE:fake_ftd2xx>"
    FAKE_D2XX_LIBRARY_WITHOUT_WRITE="$<TARGET_FILE:fake_ftd2xx_without_write>")
add_dependencies(tst_d2xxdriver fake_ftd2xx fake_ftd2xx_without_write)
