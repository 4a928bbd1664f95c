# SPDX-License-Identifier: MIT
# orvant_add_test(NAME source... [EMULATED_USB] [FAKE_FTD2XX] [MEASURE_MEMORY]
#                 [TIMEOUT seconds] [LIBRARIES library...] [DEFINITIONS definition...]
#                 [DEPENDS target...] [ENVIRONMENT var=value...] [LAUNCHER program...]
#                 [SLOW function...] [SESSIONS session... [SESSION_TIMEOUT seconds]]
#                 [PROPERTIES property value...])
# A Qt Test executable and its CTest entry, started through LAUNCHER when given. Each SLOW
# test function (an endurance run) becomes an entry of its own, NAME_function, labelled slow,
# and NAME runs the others; the executable must use ORVANT_TEST_MAIN for that. Each of the
# SESSIONS (x11, x11-wm, ...: tests/desktopsession.sh) is an entry NAME_session that runs the
# test in that desktop session instead of offscreen, skipped (exit code 77) where the machine
# lacks the session's programs, within SESSION_TIMEOUT (default: TIMEOUT); not on Windows. The
# names of the entries are left in ${NAME}_TESTS. TIMEOUT defaults to 300 seconds, and Qt
# Test's own watchdog of a test function (QTEST_FUNCTION_TIMEOUT, 300 s unless set) is set to
# it, so that it never ends a function before CTest would end the test.
#
# Every entry runs in the tests' folder of the build tree (build/<preset>/tests), where
# tests/CMakeLists.txt puts every test program (on Windows: at the top of the tree), whichever
# folder registers it.
#
# LIBRARIES are linked to the test, DEFINITIONS are its compile definitions, DEPENDS are the
# targets it starts (built before it). PROPERTIES are set on every entry. When a target the
# test needs is not in the build (a DEPENDS target, or a LIBRARIES entry named like a target:
# orvant_... or with "::"), the test is left out, with a message: no target, no entry.
#
# EMULATED_USB: a test on the emulated FT232R and the libftdi backend (tests/fakes/). It links
# the chip and runs under umockdev-wrapper, whose preload is not the first library, so
# AddressSanitizer is told not to insist on that (appended to the options of the run).
# Without umockdev or libftdi in the build the test is left out.
#
# FAKE_FTD2XX: the test loads the fakes of the vendor library (orvant_fakeftd2xx,
# tests/fakes/).
#
# MEASURE_MEMORY: an endurance test that measures resident memory. AddressSanitizer keeps
# freed blocks in a quarantine of up to 256 MB, which would read as growth; these tests run
# without it, on top of whatever ASAN_OPTIONS the run sets. Likewise without its fake stack,
# on which GCC 14's sanitizer (Debian 13; not GCC 12's) puts stack frames by default to catch
# their use after the function returned: its pages fill over the first thousands of cycles,
# about 3 MB. Use after free (and with GCC 14 use after return) is still caught by all other
# tests.
#
# Every entry, and every program it starts, runs in a UTF-8 locale whatever CTest's
# environment holds: in another, Qt switches to one itself with a warning on stderr, which the
# tests read. (Not under wine, whose Windows code page would follow it.) The tests of the C
# locale itself set their own.
function(orvant_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "EMULATED_USB;FAKE_FTD2XX;MEASURE_MEMORY"
        "TIMEOUT;SESSION_TIMEOUT"
        "ENVIRONMENT;LAUNCHER;SLOW;SESSIONS;LIBRARIES;DEFINITIONS;DEPENDS;PROPERTIES")
    set(${name}_TESTS "" PARENT_SCOPE)
    if(arg_EMULATED_USB AND NOT ORVANT_EMULATED_USB)
        # umockdev emulates Linux: on Windows there is nothing to say.
        if(NOT WIN32)
            message(STATUS "${name}: not built (needs libftdi1, umockdev-1.0 and "
                           "umockdev-wrapper: Debian packages libftdi1-dev, "
                           "libumockdev-dev, umockdev)")
        endif()
        return()
    endif()
    set(missing)
    foreach(needed IN LISTS arg_DEPENDS arg_LIBRARIES)
        if(NOT TARGET ${needed} AND (needed IN_LIST arg_DEPENDS OR needed MATCHES "^orvant_|::"))
            list(APPEND missing ${needed})
        endif()
    endforeach()
    if(missing)
        list(JOIN missing ", " missing)
        message(STATUS "${name}: not built (needs ${missing}, not in this build)")
        return()
    endif()

    add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE orvant_testsupport ${arg_LIBRARIES})
    if(arg_DEFINITIONS)
        target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
    endif()
    if(arg_DEPENDS)
        add_dependencies(${name} ${arg_DEPENDS})
    endif()
    if(arg_FAKE_FTD2XX)
        target_link_libraries(${name} PRIVATE orvant_fakeftd2xx)
    endif()
    if(arg_EMULATED_USB)
        target_link_libraries(${name} PRIVATE orvant_emulatedft232r)
        list(PREPEND arg_LAUNCHER ${UMOCKDEV_WRAPPER})
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 300)
    endif()
    if(NOT arg_SESSION_TIMEOUT)
        set(arg_SESSION_TIMEOUT ${arg_TIMEOUT})
    endif()
    math(EXPR function_timeout "${arg_TIMEOUT} * 1000")
    math(EXPR session_function_timeout "${arg_SESSION_TIMEOUT} * 1000")
    set(program_dir ${PROJECT_BINARY_DIR}/tests)
    # A target name as the command lets CTest put the cross-compiling emulator (wine) first.
    if(arg_LAUNCHER)
        set(command ${arg_LAUNCHER} $<TARGET_FILE:${name}>)
    else()
        set(command ${name})
    endif()
    set(except)
    set(entries ${name})
    set(offscreen ${name})
    foreach(function IN LISTS arg_SLOW)
        list(APPEND except -except ${function})
        add_test(NAME ${name}_${function} COMMAND ${command} ${function}
                 WORKING_DIRECTORY ${program_dir})
        set_tests_properties(${name}_${function} PROPERTIES LABELS slow)
        list(APPEND entries ${name}_${function})
        list(APPEND offscreen ${name}_${function})
    endforeach()
    add_test(NAME ${name} COMMAND ${command} ${except} WORKING_DIRECTORY ${program_dir})
    set_tests_properties(${offscreen} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=${function_timeout};${arg_ENVIRONMENT};${ORVANT_WINE_ENVIRONMENT}"
        TIMEOUT ${arg_TIMEOUT})
    if(NOT WIN32)
        # The session sets the platform (xcb or wayland) and its display.
        foreach(session IN LISTS arg_SESSIONS)
            add_test(NAME ${name}_${session}
                     COMMAND ${PROJECT_SOURCE_DIR}/tests/desktopsession.sh ${session}
                             ${arg_LAUNCHER} $<TARGET_FILE:${name}> ${except}
                     WORKING_DIRECTORY ${program_dir})
            set_tests_properties(${name}_${session} PROPERTIES SKIP_RETURN_CODE 77
                ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${session_function_timeout};${arg_ENVIRONMENT}"
                TIMEOUT ${arg_SESSION_TIMEOUT})
            list(APPEND entries ${name}_${session})
        endforeach()
    endif()
    if(arg_PROPERTIES)
        set_tests_properties(${entries} PROPERTIES ${arg_PROPERTIES})
    endif()
    if(arg_EMULATED_USB)
        set_property(TEST ${entries} APPEND PROPERTY ENVIRONMENT_MODIFICATION
            "ASAN_OPTIONS=string_append::verify_asan_link_order=0")
    endif()
    if(arg_MEASURE_MEMORY AND ORVANT_SANITIZE)
        set_property(TEST ${entries} APPEND PROPERTY ENVIRONMENT_MODIFICATION
            "ASAN_OPTIONS=string_append::quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_stack_use_after_return=0")
    endif()
    if(NOT WIN32)
        set_property(TEST ${entries} APPEND PROPERTY ENVIRONMENT_MODIFICATION "LC_ALL=set:C.UTF-8")
    endif()
    set(${name}_TESTS ${entries} PARENT_SCOPE)
endfunction()
