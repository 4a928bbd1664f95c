# SPDX-License-Identifier: MIT
# Run with cmake -P: fails when shellcheck finds fault with a script of the tree: every shell
# script in scripts/ and .ci/ (found by its first line) and every .sh below tests/. Skipped,
# with a message, without shellcheck (the test's SKIP_REGULAR_EXPRESSION).
# SOURCE_DIR: the top of the source tree. SHELLCHECK: the program (empty if none was found).
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
if(NOT SHELLCHECK OR NOT EXISTS "${SHELLCHECK}")
    message("Skipped: shellcheck is not installed (Debian package shellcheck).")
    return()
endif()

file(GLOB_RECURSE candidates LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/scripts/* ${SOURCE_DIR}/.ci/*)
set(files)
foreach(file IN LISTS candidates)
    file(STRINGS ${SOURCE_DIR}/${file} first LIMIT_COUNT 1)
    if(file MATCHES "[.]sh$" OR first MATCHES "^#![^ ]*(/| .*)(sh|bash|dash|ash)( |$)")
        list(APPEND files ${file})
    endif()
endforeach()
file(GLOB_RECURSE tests LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/tests/*.sh)
list(APPEND files ${tests})
list(LENGTH files count)
if(count LESS 5)
    message(FATAL_ERROR "Only ${count} shell scripts found below ${SOURCE_DIR}")
endif()

# The sources a script names (# shellcheck source=...) are followed, from beside the script
# (.shellcheckrc).
execute_process(COMMAND ${SHELLCHECK} --external-sources ${files}
                WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE findings ERROR_VARIABLE findings)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${findings}\nshellcheck finds fault with the scripts above.")
endif()
message(STATUS "${count} shell scripts pass shellcheck")
