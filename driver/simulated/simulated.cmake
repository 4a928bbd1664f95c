# SPDX-License-Identifier: MIT
# The simulated backend: virtual modules in this process, with the test helpers
# (faults, unplug, the call record) on the class itself.
target_sources(orvant_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/simulateddriver.h ${CMAKE_CURRENT_LIST_DIR}/simulateddriver.cpp)
