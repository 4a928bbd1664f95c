# SPDX-License-Identifier: MIT
# The backend on the vendor's D2XX library, loaded at run time (QLibrary), so it is built on
# every system; where the library is looked for is restricted on Windows.
target_sources(orvant_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/d2xxapi.h
    ${CMAKE_CURRENT_LIST_DIR}/d2xxdriver.h ${CMAKE_CURRENT_LIST_DIR}/d2xxdriver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/librarysearch.h ${CMAKE_CURRENT_LIST_DIR}/librarysearch.cpp)
