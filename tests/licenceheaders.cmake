# SPDX-License-Identifier: MIT
# Run with cmake -P: fails when a source file of the tree lacks its licence line near the top.
# SOURCE_DIR: the top of the source tree.
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
set(patterns)
foreach(folder app main driver tests tools scripts cmake packaging .ci)
    list(APPEND patterns
        ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.rc
        ${SOURCE_DIR}/${folder}/*.cmake ${SOURCE_DIR}/${folder}/CMakeLists.txt
        ${SOURCE_DIR}/${folder}/*.sh ${SOURCE_DIR}/${folder}/*.rules
        ${SOURCE_DIR}/${folder}/*.desktop ${SOURCE_DIR}/${folder}/*.in
        ${SOURCE_DIR}/${folder}/*.1 ${SOURCE_DIR}/${folder}/*.svg ${SOURCE_DIR}/${folder}/run)
endforeach()
file(GLOB_RECURSE files LIST_DIRECTORIES false ${patterns})
list(APPEND files ${SOURCE_DIR}/CMakeLists.txt)
set(missing)
set(checked 0)
foreach(file IN LISTS files)
    file(STRINGS ${file} head LIMIT_COUNT 3)
    string(FIND "${head}" "SPDX-License-Identifier: MIT" found)
    if(found EQUAL -1)
        file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
        list(APPEND missing ${name})
    endif()
    math(EXPR checked "${checked} + 1")
endforeach()
if(checked LESS 100)
    message(FATAL_ERROR "Only ${checked} source files found below ${SOURCE_DIR}")
endif()
if(missing)
    list(JOIN missing "\n  " list)
    message(FATAL_ERROR "No 'SPDX-License-Identifier: MIT' in the first lines of:\n  ${list}")
endif()
message(STATUS "${checked} source files carry the licence line")
