# SPDX-License-Identifier: MIT
# The checks' list of the tree's C++ sources (cmake -P scripts include it): every .cpp and .h
# below SOURCE_DIR, relative to it, less the build trees and hidden folders. Fewer than
# `minimum` files is an error: a tree not found where it was looked for.
function(orvant_cpp_sources out source_dir minimum)
    file(GLOB top LIST_DIRECTORIES true RELATIVE ${source_dir} ${source_dir}/*)
    set(files)
    foreach(entry IN LISTS top)
        if(entry STREQUAL "build" OR entry MATCHES "^[.]")
            continue()
        endif()
        if(IS_DIRECTORY ${source_dir}/${entry})
            file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${source_dir}
                 ${source_dir}/${entry}/*.cpp ${source_dir}/${entry}/*.h)
            list(APPEND files ${found})
        elseif(entry MATCHES "[.](cpp|h)$")
            list(APPEND files ${entry})
        endif()
    endforeach()
    list(LENGTH files count)
    if(count LESS minimum)
        message(FATAL_ERROR "Only ${count} C++ files found below ${source_dir}")
    endif()
    set(${out} ${files} PARENT_SCOPE)
endfunction()
