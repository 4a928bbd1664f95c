# SPDX-License-Identifier: MIT
# Run with cmake -P: fails when a C++ file of the tree is not formatted as .clang-format says.
# The tree is formatted with one release of clang-format; other releases format some code
# otherwise and would find fault with a well-formatted tree, so without that release the check
# is skipped, with a message (the test's SKIP_REGULAR_EXPRESSION).
# SOURCE_DIR: the top of the source tree. CLANG_FORMAT: the program (empty if none was found).
# RELEASE: the major release the tree is formatted with.
foreach(variable SOURCE_DIR RELEASE)
    if(NOT ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()

set(skipped "Skipped: the format check needs clang-format ${RELEASE}")
if(NOT CLANG_FORMAT OR NOT EXISTS "${CLANG_FORMAT}")
    message("${skipped}, which is not installed (Debian 12's package clang-format).")
    return()
endif()
execute_process(COMMAND ${CLANG_FORMAT} --version OUTPUT_VARIABLE version ERROR_QUIET)
string(REGEX MATCH "version ([0-9]+)\\." found "${version}")
if(NOT CMAKE_MATCH_1 STREQUAL RELEASE)
    string(STRIP "${version}" version)
    message("${skipped}; ${CLANG_FORMAT} is another release: ${version}.")
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/cppsources.cmake)
orvant_cpp_sources(files ${SOURCE_DIR} 100)
list(LENGTH files count)

execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files}
                WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE result ERROR_VARIABLE complaints)
if(NOT result EQUAL 0)
    string(REGEX MATCHALL "[^\n:]+:[0-9]+:[0-9]+: error:" places "${complaints}")
    set(unformatted)
    foreach(place IN LISTS places)
        string(REGEX REPLACE ":[0-9]+:[0-9]+: error:$" "" file "${place}")
        list(APPEND unformatted ${file})
    endforeach()
    list(REMOVE_DUPLICATES unformatted)
    list(JOIN unformatted " " list)
    message(FATAL_ERROR "${complaints}\nNot formatted as .clang-format says (run "
                        "clang-format -i on them): ${list}")
endif()
message(STATUS "${count} C++ files formatted as .clang-format says (clang-format ${RELEASE})")
