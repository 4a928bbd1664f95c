# SPDX-License-Identifier: MIT
# Builds the Windows installer with CPack, twice: at the project's version and as a copy with
# a lower version, and checks their tables with msiinfo: name, version, publisher, a fixed
# upgrade code and a product code of each version's own, a per-machine install into Program
# Files, a Start-menu shortcut to the program with the panel's icon, a major upgrade that
# replaces older versions and refuses to replace a newer one, and exactly the zip's files.
#
# With -DWINE=..., it also installs the packages with msiexec in WINEPREFIX, as a lab's
# administrator does (silently): the newer one into Program Files, and removed again; then
# the older copy into a folder chosen with INSTALLDIR and the newer one over it, which must
# leave one install of the newer version in that folder; the older one is then refused. Each
# time the installed program must start and answer, and each removal must leave no file,
# folder, shortcut, registry key or entry behind.
#
#   cmake -DCPACK_COMMAND=... -DBUILD_DIR=... -DMSIINFO=... -DZIP_DIR=... -DWORK_DIR=...
#         [-DWINE=...] -P windowsmsi.cmake

cmake_minimum_required(VERSION 3.25)

foreach(variable CPACK_COMMAND BUILD_DIR MSIINFO ZIP_DIR WORK_DIR)
    if(NOT ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()

set(problems)
macro(problem text)
    list(APPEND problems "${text}")
endmacro()

# The version the build packs, and the one just below it for the older copy.
include(${BUILD_DIR}/CPackConfig.cmake)
set(version ${CPACK_PACKAGE_VERSION})
string(REPLACE "." ";" parts ${version})
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
if(patch GREATER 0)
    math(EXPR patch "${patch} - 1")
elseif(minor GREATER 0)
    math(EXPR minor "${minor} - 1")
elseif(major GREATER 0)
    math(EXPR major "${major} - 1")
else()
    message(FATAL_ERROR "no version below ${version} to build the older copy with")
endif()
set(older_version ${major}.${minor}.${patch})

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# build_msi(VARIABLE VERSION): the path of the installer CPack makes with that version.
function(build_msi variable package_version)
    set(name orvant-panel-${package_version}-win64)
    execute_process(COMMAND ${CPACK_COMMAND} -G External --config ${BUILD_DIR}/CPackConfig.cmake
                            -B ${WORK_DIR}/${package_version}
                            -D CPACK_PACKAGE_VERSION=${package_version}
                            -D CPACK_PACKAGE_FILE_NAME=${name}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(msi ${WORK_DIR}/${package_version}/${name}.msi)
    if(NOT result EQUAL 0 OR NOT EXISTS ${msi})
        message(FATAL_ERROR "cpack made no ${name}.msi:\n${output}")
    endif()
    set(${variable} ${msi} PARENT_SCOPE)
endfunction()
build_msi(newer ${version})
build_msi(older ${older_version})

# msi_table(VARIABLE MSI TABLE): the rows of a table, each row a string with its columns
# separated by "|" (the three header lines of msiinfo export left out).
function(msi_table variable msi table)
    execute_process(COMMAND ${MSIINFO} export ${msi} ${table}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "msiinfo cannot export ${table} of ${msi}: ${error}")
    endif()
    string(REPLACE ";" "\\;" output "${output}")
    string(REPLACE "\r" "" output "${output}")
    string(REPLACE "\t" "|" output "${output}")
    string(REPLACE "\n" ";" rows "${output}")
    list(SUBLIST rows 3 -1 rows)
    list(FILTER rows EXCLUDE REGEX "^$")
    set(${variable} "${rows}" PARENT_SCOPE)
endfunction()

# msi_property(VARIABLE MSI NAME): the value of a property, empty if it is not set.
function(msi_property variable msi name)
    msi_table(rows ${msi} Property)
    set(value)
    foreach(row IN LISTS rows)
        if(row MATCHES "^${name}\\|(.*)$")
            set(value "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# The upgrade code stays, the product code is each version's own.
set(expected_properties
    "ProductName|ORVANT Test Panel" "Manufacturer|Morlanik" "ALLUSERS|1" "ARPNOMODIFY|1")
foreach(msi ${newer} ${older})
    foreach(expected IN LISTS expected_properties)
        string(REPLACE "|" ";" pair "${expected}")
        list(GET pair 0 name)
        list(GET pair 1 value)
        msi_property(actual ${msi} ${name})
        if(NOT actual STREQUAL value)
            problem("${msi}: ${name} is '${actual}', not '${value}'")
        endif()
    endforeach()
    msi_property(per_user ${msi} MSIINSTALLPERUSER)
    if(per_user)
        problem("${msi}: MSIINSTALLPERUSER is set, the install would not be per machine")
    endif()
endforeach()
msi_property(newer_version ${newer} ProductVersion)
msi_property(older_product_version ${older} ProductVersion)
if(NOT newer_version STREQUAL version OR NOT older_product_version STREQUAL older_version)
    problem("ProductVersion is ${newer_version} and ${older_product_version}, not ${version} and ${older_version}")
endif()
msi_property(upgrade_code ${newer} UpgradeCode)
msi_property(older_upgrade_code ${older} UpgradeCode)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../packaging/windows/orvant-panel.wxs wxs_upgrade
     REGEX "UpgradeCode=")
string(REGEX REPLACE ".*UpgradeCode=\"([0-9A-F-]+)\".*" "{\\1}" wxs_upgrade_code "${wxs_upgrade}")
if(NOT upgrade_code STREQUAL wxs_upgrade_code OR NOT older_upgrade_code STREQUAL upgrade_code)
    problem("the upgrade code changed: ${older_upgrade_code} (${older_version}), ${upgrade_code} (${version}), ${wxs_upgrade_code} in the .wxs")
endif()
msi_property(product_code ${newer} ProductCode)
msi_property(older_product_code ${older} ProductCode)
if(NOT product_code MATCHES "^{[0-9A-F-]+}$" OR product_code STREQUAL older_product_code)
    problem("the product codes of ${older_version} and ${version} are ${older_product_code} and ${product_code}: each version needs one of its own")
endif()

# Summary information: a 64-bit package with compressed files.
execute_process(COMMAND ${MSIINFO} suminfo ${newer} OUTPUT_VARIABLE suminfo)
if(NOT suminfo MATCHES "Template: x64;1033")
    problem("the package is not marked for 64-bit Windows:\n${suminfo}")
endif()

# A major upgrade: older versions found and removed before the files go in, newer ones refused.
msi_table(upgrade_rows ${newer} Upgrade)
string(REPLACE "{" "\\{" code_pattern "${upgrade_code}")
string(REPLACE "}" "\\}" code_pattern "${code_pattern}")
if(NOT upgrade_rows MATCHES "${code_pattern}\\|\\|${version}\\|[^|]*\\|[0-9]+\\|[^|]*\\|WIX_UPGRADE_DETECTED")
    problem("no Upgrade row finds versions below ${version}: ${upgrade_rows}")
endif()
if(NOT upgrade_rows MATCHES "${code_pattern}\\|${version}\\|\\|[^|]*\\|[0-9]+\\|[^|]*\\|WIX_DOWNGRADE_DETECTED")
    problem("no Upgrade row finds newer versions: ${upgrade_rows}")
endif()
msi_table(launch_rows ${newer} LaunchCondition)
if(NOT launch_rows MATCHES "NOT WIX_DOWNGRADE_DETECTED")
    problem("an older package would install over a newer one: ${launch_rows}")
endif()
msi_table(sequence ${newer} InstallExecuteSequence)
foreach(action FindRelatedProducts RemoveExistingProducts)
    if(NOT sequence MATCHES "(^|;)${action}\\|")
        problem("the install sequence lacks ${action}")
    endif()
endforeach()

# The folders, and the path of each file below the install folder.
msi_table(directory_rows ${newer} Directory)
foreach(row IN LISTS directory_rows)
    string(REPLACE "|" ";" columns "${row}")
    list(GET columns 0 id)
    list(GET columns 1 parent)
    list(GET columns 2 name)
    string(REGEX REPLACE "^.*\\|" "" name "${name}")
    set(parent_of_${id} ${parent})
    set(name_of_${id} ${name})
endforeach()
# path_below(VARIABLE DIRECTORY): the path of a folder below INSTALLDIR, "" for INSTALLDIR.
function(path_below variable directory)
    set(path)
    while(NOT directory STREQUAL "INSTALLDIR")
        if(NOT DEFINED parent_of_${directory} OR directory STREQUAL "TARGETDIR")
            set(${variable} "<outside INSTALLDIR>/" PARENT_SCOPE)
            return()
        endif()
        if(NOT name_of_${directory} STREQUAL ".")
            set(path "${name_of_${directory}}/${path}")
        endif()
        set(directory ${parent_of_${directory}})
    endwhile()
    set(${variable} "${path}" PARENT_SCOPE)
endfunction()
if(NOT "${parent_of_INSTALLDIR}|${name_of_INSTALLDIR}" STREQUAL "ProgramFiles64Folder|orvant-panel")
    problem("INSTALLDIR is '${name_of_INSTALLDIR}' in '${parent_of_INSTALLDIR}', not orvant-panel in ProgramFiles64Folder")
endif()
msi_table(component_rows ${newer} Component)
foreach(row IN LISTS component_rows)
    string(REPLACE "|" ";" columns "${row}")
    list(GET columns 0 component)
    list(GET columns 2 directory)
    set(directory_of_${component} ${directory})
endforeach()
msi_table(file_rows ${newer} File)
set(msi_files)
foreach(row IN LISTS file_rows)
    string(REPLACE "|" ";" columns "${row}")
    list(GET columns 0 file_id)
    list(GET columns 1 component)
    list(GET columns 2 name)
    string(REGEX REPLACE "^.*\\|" "" name "${name}")
    path_below(folder ${directory_of_${component}})
    list(APPEND msi_files "${folder}${name}")
    set(path_of_${file_id} "${folder}${name}")
endforeach()
list(SORT msi_files)

# The same files as the zip, whose one folder is left out of the paths.
file(GLOB zips ${ZIP_DIR}/orvant-panel-*-win64.zip)
list(LENGTH zips zip_count)
if(NOT zip_count EQUAL 1)
    message(FATAL_ERROR "expected one zip in ${ZIP_DIR} (made by the test windows_zip), found: ${zips}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zips} OUTPUT_VARIABLE zip_listing)
string(REPLACE "\n" ";" zip_entries "${zip_listing}")
set(zip_files)
foreach(entry IN LISTS zip_entries)
    if(entry MATCHES "^[^/]+/(.*[^/])$")
        list(APPEND zip_files "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(SORT zip_files)
if(NOT msi_files STREQUAL zip_files)
    set(only_msi ${msi_files})
    list(REMOVE_ITEM only_msi ${zip_files})
    set(only_zip ${zip_files})
    list(REMOVE_ITEM only_zip ${msi_files})
    problem("the installer and the zip ship different files; only in the installer: ${only_msi}; only in the zip: ${only_zip}")
endif()

# The Start-menu shortcut: to the installed program, with the panel's icon, which is also the
# icon of the Add/Remove Programs entry.
msi_property(product_icon ${newer} ARPPRODUCTICON)
msi_table(icon_rows ${newer} Icon)
if(NOT product_icon OR NOT icon_rows MATCHES "(^|;)${product_icon}\\|")
    problem("ARPPRODUCTICON '${product_icon}' names no icon of the Icon table")
endif()
msi_table(shortcut_rows ${newer} Shortcut)
list(LENGTH shortcut_rows shortcut_count)
set(shortcut_name)
if(NOT shortcut_count EQUAL 1)
    problem("expected one shortcut, found: ${shortcut_rows}")
else()
    string(REPLACE "|" ";" columns "${shortcut_rows}")
    list(GET columns 1 shortcut_directory)
    list(GET columns 2 shortcut_name)
    list(GET columns 4 shortcut_target)
    list(GET columns 8 shortcut_icon)
    string(REGEX REPLACE "^.*\\|" "" shortcut_name "${shortcut_name}")
    string(REGEX REPLACE "^\\[#(.*)\\]$" "\\1" target_file "${shortcut_target}")
    if(NOT shortcut_directory STREQUAL "ProgramMenuFolder")
        problem("the shortcut is in ${shortcut_directory}, not in the Start menu (ProgramMenuFolder)")
    endif()
    if(NOT "${path_of_${target_file}}" STREQUAL "orvant-panel.exe")
        problem("the shortcut starts '${shortcut_target}', not orvant-panel.exe")
    endif()
    if(NOT shortcut_icon STREQUAL product_icon)
        problem("the shortcut's icon is '${shortcut_icon}', not the panel's '${product_icon}'")
    endif()
endif()

if(NOT WINE OR problems)
    if(problems)
        list(JOIN problems "\n  " text)
        message(FATAL_ERROR "The Windows installer is not right:\n  ${text}")
    endif()
    message(STATUS "${newer}: tables checked (not installed: no wine)")
    return()
endif()

# --- Installed under wine ---------------------------------------------------------------

if(NOT DEFINED ENV{WINEPREFIX})
    message(FATAL_ERROR "WINEPREFIX is not set")
endif()
set(drive_c $ENV{WINEPREFIX}/drive_c)

# run_wine(RESULT OUTPUT program arguments...): runs a Windows program to its end.
function(run_wine result_variable output_variable)
    execute_process(COMMAND ${WINE} ${ARGN} TIMEOUT 120 INPUT_FILE /dev/null
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${result_variable} "${result}" PARENT_SCOPE)
    set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

function(windows_path variable path)
    string(REPLACE "/" "\\" path "${path}")
    set(${variable} "Z:${path}" PARENT_SCOPE)
endfunction()
windows_path(newer_path ${newer})
windows_path(older_path ${older})

# The form in which Windows Installer keeps a GUID in its registry keys.
function(packed_guid variable guid)
    string(REGEX REPLACE "[{}-]" "" hex "${guid}")
    set(packed)
    foreach(range "0;8" "8;4" "12;4")
        list(GET range 0 start)
        list(GET range 1 length)
        string(SUBSTRING ${hex} ${start} ${length} group)
        string(REGEX MATCHALL "." characters ${group})
        list(REVERSE characters)
        list(JOIN characters "" group)
        string(APPEND packed ${group})
    endforeach()
    foreach(start RANGE 16 30 2)
        string(SUBSTRING ${hex} ${start} 2 byte)
        string(REGEX REPLACE "(.)(.)" "\\2\\1" byte ${byte})
        string(APPEND packed ${byte})
    endforeach()
    set(${variable} ${packed} PARENT_SCOPE)
endfunction()
packed_guid(packed_upgrade ${upgrade_code})
packed_guid(packed_product ${product_code})
packed_guid(packed_older_product ${older_product_code})
set(upgrade_key "HKLM\\Software\\Classes\\Installer\\UpgradeCodes\\${packed_upgrade}")
set(uninstall_key "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall")

# installed_products(VARIABLE): the packed product codes installed under our upgrade code.
function(installed_products variable)
    run_wine(result output reg query "${upgrade_key}")
    string(REGEX MATCHALL "\n +[0-9A-F]+ +REG_SZ" values "${output}")
    set(products)
    foreach(value IN LISTS values)
        string(REGEX REPLACE "[\n ]+([0-9A-F]+) +REG_SZ" "\\1" value "${value}")
        list(APPEND products ${value})
    endforeach()
    set(${variable} "${products}" PARENT_SCOPE)
endfunction()

# What an installer may touch, outside wine's own C:\windows: the top of C:, the program
# folders (also the one chosen with INSTALLDIR), the machine's data and the Start menus. (wine links a user's Desktop to the Linux home folder,
# which is not the prefix's to look at.)
function(snapshot variable)
    file(GLOB top LIST_DIRECTORIES true RELATIVE ${drive_c} "${drive_c}/*")
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${drive_c}
        "${drive_c}/Program Files/*" "${drive_c}/Program Files (x86)/*"
        "${drive_c}/ProgramData/*" "${drive_c}/${custom_folder}/*"
        "${drive_c}/users/*/AppData/Roaming/Microsoft/Windows/Start Menu/*")
    list(APPEND entries ${top})
    list(SORT entries)
    set(${variable} "${entries}" PARENT_SCOPE)
endfunction()

# Where an administrator may put it instead of Program Files: into a folder of the machine's
# own, which the removal leaves as it found it.
set(custom_folder "Lab Tools/orvant-panel")
file(MAKE_DIRECTORY "${drive_c}/Lab Tools")

# A run that stopped half way may have left the panel installed.
installed_products(left_over)
foreach(packed IN LISTS left_over)
    string(REGEX REPLACE "^(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)$"
           "{\\8\\7\\6\\5\\4\\3\\2\\1-\\12\\11\\10\\9-\\16\\15\\14\\13-\\18\\17\\20\\19-\\22\\21\\24\\23\\26\\25\\28\\27\\30\\29\\32\\31}"
           code ${packed})
    run_wine(result output msiexec /x ${code} /qn)
endforeach()
snapshot(before)

# check_one_install(WHEN FOLDER): exactly the newer version is installed, in FOLDER below C:,
# with its entry, its files and its shortcut, and the installed program answers.
function(check_one_install when folder)
    string(REPLACE "/" "\\" windows_folder "C:/${folder}")
    string(REPLACE "\\" "\\\\" folder_pattern "${windows_folder}")
    set(found)
    installed_products(products)
    if(NOT products STREQUAL packed_product)
        list(APPEND found "${when}: installed are '${products}', not only ${version} (${packed_product})")
    endif()
    run_wine(result older_entry reg query "${uninstall_key}\\${older_product_code}")
    if(result EQUAL 0)
        list(APPEND found "${when}: the entry of ${older_version} is still in Add/Remove Programs")
    endif()
    run_wine(result entry reg query "${uninstall_key}\\${product_code}")
    foreach(expected "DisplayName +REG_SZ +ORVANT Test Panel\n"
                     "DisplayVersion +REG_SZ +${version}\n" "Publisher +REG_SZ +Morlanik\n"
                     "InstallLocation +REG_SZ +${folder_pattern}\\\\\n")
        if(NOT entry MATCHES "${expected}")
            list(APPEND found "${when}: the Add/Remove Programs entry lacks '${expected}':\n${entry}")
        endif()
    endforeach()
    run_wine(result product reg query
             "HKLM\\Software\\Classes\\Installer\\Products\\${packed_product}" /v ProductIcon)
    if(NOT product MATCHES "ProductIcon +REG_SZ +C:\\\\([^\n]+\\.ico)")
        list(APPEND found "${when}: the entry has no icon:\n${product}")
    else()
        string(REPLACE "\\" "/" icon "${CMAKE_MATCH_1}")
        string(STRIP "${icon}" icon)
        if(NOT EXISTS "${drive_c}/${icon}")
            list(APPEND found "${when}: the entry's icon C:/${icon} is not there")
        endif()
    endif()

    set(install_dir "${drive_c}/${folder}")
    file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${install_dir} "${install_dir}/*")
    list(SORT installed)
    if(NOT installed STREQUAL msi_files)
        list(APPEND found "${when}: installed are\n    ${installed}\n  not\n    ${msi_files}")
    endif()

    # wine puts the shortcut of a per-machine install into the user's Start menu; Windows
    # into the one of all users.
    file(GLOB shortcuts
        "${drive_c}/ProgramData/Microsoft/Windows/Start Menu/Programs/${shortcut_name}.lnk"
        "${drive_c}/users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/${shortcut_name}.lnk")
    list(LENGTH shortcuts shortcut_count)
    if(NOT shortcut_count EQUAL 1)
        list(APPEND found "${when}: expected one Start-menu shortcut '${shortcut_name}', found: ${shortcuts}")
    else()
        file(STRINGS ${shortcuts} link_strings)
        if(NOT link_strings MATCHES "${folder_pattern}\\\\orvant-panel\\.exe")
            list(APPEND found "${when}: the shortcut does not start the installed program: ${link_strings}")
        endif()
    endif()

    # Started from where it was installed, with nothing but its own files (no WINEPATH).
    run_wine(result output "${windows_folder}\\orvant-panel.exe" --version)
    if(NOT result EQUAL 0 OR NOT output MATCHES "^orvant-panel ${version}\n")
        list(APPEND found "${when}: the installed program answered --version with (${result}):\n${output}")
    endif()
    set(problems "${problems};${found}" PARENT_SCOPE)
endfunction()
# remove_and_check(WHEN): removed, nothing of it is left.
function(remove_and_check when)
    set(found)
    run_wine(result output msiexec /x ${newer_path} /qn)
    if(NOT result EQUAL 0)
        list(APPEND found "${when}: msiexec /x ${newer_path} /qn failed (${result}):\n${output}")
    endif()
    snapshot(after)
    if(NOT after STREQUAL before)
        set(left ${after})
        list(REMOVE_ITEM left ${before})
        set(gone ${before})
        list(REMOVE_ITEM gone ${after})
        list(APPEND found "${when}: removing the package left behind: ${left}; took away: ${gone}")
    endif()
    installed_products(products)
    if(products)
        list(APPEND found "${when}: after removing, still registered: ${products}")
    endif()
    run_wine(result entry reg query "${uninstall_key}\\${product_code}")
    if(result EQUAL 0)
        list(APPEND found "${when}: after removing, Add/Remove Programs still lists it:\n${entry}")
    endif()
    run_wine(result remembered reg query "HKLM\\Software\\Morlanik")
    if(result EQUAL 0)
        list(APPEND found "${when}: after removing, its registry key is left:\n${remembered}")
    endif()
    set(problems "${problems};${found}" PARENT_SCOPE)
endfunction()
# install_msi(PACKAGE [PROPERTY=VALUE...]): installed silently, as a lab's administrator does,
# with the command line typed as at a prompt: a value with spaces in quotes after its "=".
# (Handed over as separate arguments, wine quotes each whole argument, which msiexec takes
# as unbalanced quotes, and wine 10 then refuses the install.)
function(install_msi package)
    set(command "msiexec /i \"${package}\" /qn")
    foreach(property IN LISTS ARGN)
        string(REGEX REPLACE "^([^=]+)=(.*)$" "\\1=\"\\2\"" property "${property}")
        string(APPEND command " ${property}")
    endforeach()
    file(WRITE ${WORK_DIR}/install.cmd "@${command}\r\n@exit /b %errorlevel%\r\n")
    windows_path(script ${WORK_DIR}/install.cmd)
    run_wine(result output cmd /c ${script})
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${command} failed (${result}):\n${output}${problems}")
    endif()
endfunction()

# Into Program Files, and removed from there.
install_msi(${newer_path})
check_one_install("installed" "Program Files/orvant-panel")
remove_and_check("removed from Program Files")

# The older copy into a folder of the administrator's choice, then the newer one over it
# without naming the folder again: one install is left, in that folder.
string(REPLACE "/" "\\" custom_windows_folder "C:/${custom_folder}")
install_msi(${older_path} "INSTALLDIR=${custom_windows_folder}")
installed_products(products)
if(NOT products STREQUAL packed_older_product)
    problem("after installing ${older_version}, installed: '${products}'")
endif()
install_msi(${newer_path})
check_one_install("after the upgrade from ${older_version}" "${custom_folder}")

# An older package does not replace a newer one, and leaves it as it was.
run_wine(result output msiexec /i ${older_path} /qn)
if(result EQUAL 0)
    problem("msiexec installed ${older_version} over ${version}")
endif()
check_one_install("after the refused downgrade to ${older_version}" "${custom_folder}")
remove_and_check("removed from the folder of INSTALLDIR")

list(FILTER problems EXCLUDE REGEX "^$")
if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "The Windows installer is not right:\n  ${text}")
endif()
list(LENGTH msi_files file_count)
message(STATUS "${newer}: ${file_count} files; installed over ${older_version}, refused "
               "${older_version} over it, installed into a folder of INSTALLDIR, removed "
               "without a trace")
