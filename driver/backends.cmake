# Hardware backends, added to orvant_core.

# Shared by the backends, and the vendor library loaded at run time (always built).
target_sources(orvant_core PRIVATE
    driver/livehandles.h
    driver/driverreport.h driver/driverreport.cpp
    driver/d2xxapi.h
    driver/d2xxdriver.h driver/d2xxdriver.cpp)
target_link_libraries(orvant_core PUBLIC Qt6::Core)
