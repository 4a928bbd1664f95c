# SPDX-License-Identifier: MIT
# Builds the Windows zip with CPack and checks that it is complete: the program, orvant-io, the
# module check and the read-me are there, and every DLL that the program, the Qt libraries and the plugins in it
# import is either in the zip too or one that every Windows system has.
#
# With -DWINE=..., it also starts the unpacked program under wine, with nothing but the zip's
# own files, and checks that Qt finds its platform plugin there and that the program keeps
# running (without a display it gets no window, but it must not give up), and runs orvant-io
# and the module check on the simulated module.
#
#   cmake -DCPACK_COMMAND=... -DBUILD_DIR=... -DOBJDUMP=... -DWORK_DIR=... -DSTYLE_PLUGIN=...
#         [-DWINE=...]
#         -P windowszip.cmake

cmake_minimum_required(VERSION 3.25)

foreach(variable CPACK_COMMAND BUILD_DIR OBJDUMP WORK_DIR STYLE_PLUGIN)
    if(NOT ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()

# DLLs of Windows itself (and the API sets, which Windows resolves to them).
set(system_dlls
    advapi32 authz bcrypt comctl32 comdlg32 crypt32 d3d9 d3d11 d3d12 dwmapi dwrite dxgi gdi32
    imm32 kernel32 mpr msvcrt netapi32 ntdll ole32 oleaut32 rpcrt4 setupapi shcore shell32
    shlwapi user32 userenv uxtheme version winmm ws2_32 wtsapi32)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CPACK_COMMAND} -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake
                        -B ${WORK_DIR}/package
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${output}")
endif()
file(GLOB zips ${WORK_DIR}/package/orvant-panel-*-win64.zip)
list(LENGTH zips zip_count)
if(NOT zip_count EQUAL 1)
    message(FATAL_ERROR "expected one orvant-panel-<version>-win64.zip, found: ${zips}")
endif()
file(ARCHIVE_EXTRACT INPUT ${zips} DESTINATION ${WORK_DIR}/unpacked)
file(GLOB top ${WORK_DIR}/unpacked/*)
list(LENGTH top top_count)
if(NOT top_count EQUAL 1 OR NOT IS_DIRECTORY ${top})
    message(FATAL_ERROR "the zip should hold one folder, holds: ${top}")
endif()

set(problems)
foreach(required orvant-panel.exe orvant-io.exe orvant-module-check.exe README.txt
                 platforms/qwindows.dll styles/${STYLE_PLUGIN})
    if(NOT EXISTS ${top}/${required})
        list(APPEND problems "${required} is missing")
    endif()
endforeach()

file(GLOB_RECURSE binaries RELATIVE ${top} ${top}/*.exe ${top}/*.dll)
set(shipped)
foreach(binary ${binaries})
    get_filename_component(name ${binary} NAME)
    string(TOLOWER ${name} name)
    list(APPEND shipped ${name})
endforeach()

# Windows finds a DLL beside the program, so the zip's own DLLs satisfy every import by name.
foreach(binary ${binaries})
    execute_process(COMMAND ${OBJDUMP} -p ${top}/${binary}
        RESULT_VARIABLE result OUTPUT_VARIABLE dump ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        list(APPEND problems "objdump cannot read ${binary}: ${error}")
        continue()
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
    foreach(import ${imports})
        string(REGEX REPLACE "DLL Name: ([^\n]+)" "\\1" dll "${import}")
        string(STRIP ${dll} dll)
        string(TOLOWER ${dll} dll)
        string(REGEX REPLACE "\\.dll$" "" stem ${dll})
        if(dll IN_LIST shipped OR stem IN_LIST system_dlls OR dll MATCHES "^api-ms-win-")
            continue()
        endif()
        list(APPEND problems "${binary} imports ${dll}, which is neither in the zip nor part of Windows")
    endforeach()
endforeach()

if(WINE AND NOT problems)
    execute_process(COMMAND ${WINE} orvant-panel.exe --driver simulated
                            -platform windows:dpiawareness=0
        WORKING_DIRECTORY ${top} TIMEOUT 8
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result MATCHES "timeout")
        list(APPEND problems "orvant-panel.exe from the zip ended (${result}) instead of running:\n${output}")
    elseif(output MATCHES "Could not find the Qt platform plugin|could not be initialized")
        list(APPEND problems "orvant-panel.exe from the zip found no platform plugin:\n${output}")
    endif()
    # The tools for the console, on the simulated module: they need no platform plugin.
    execute_process(COMMAND ${WINE} orvant-io.exe --driver simulated set D3=1
        WORKING_DIRECTORY ${top} TIMEOUT 60
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
    if(NOT result EQUAL 0 OR NOT output MATCHES "D3=1")
        list(APPEND problems "orvant-io.exe from the zip: exit ${result}:\n${output}${error}")
    endif()
    execute_process(COMMAND ${WINE} orvant-module-check.exe --driver simulated --fault D3=0
        WORKING_DIRECTORY ${top} TIMEOUT 60
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
    if(NOT result EQUAL 1 OR NOT output MATCHES "D3 stuck at 0")
        list(APPEND problems "orvant-module-check.exe from the zip: exit ${result}:\n${output}${error}")
    endif()
endif()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "The Windows zip is incomplete:\n  ${text}")
endif()
list(LENGTH binaries binary_count)
message(STATUS "${zips}: ${binary_count} programs and DLLs, every import found")
