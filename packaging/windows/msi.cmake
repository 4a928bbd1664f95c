# SPDX-License-Identifier: MIT
# Run by CPack's External generator once it has staged the files of the Windows package (the
# same install rules, so the same files, as the zip): makes orvant-panel-<version>-win64.msi
# from packaging/windows/orvant-panel.wxs with wixl.
#
# wixl-heat lists the staged files as the component group ShippedFiles; orvant-panel.exe is
# left to the .wxs, which gives it the Start-menu shortcut. The product code is derived from
# the upgrade code and the version, so each version has its own and a rebuild of the same
# version keeps it.
#
# cmake/windowspackage.cmake sets the CPACK_ORVANT_* variables; CPACK_PACKAGE_VERSION and
# CPACK_PACKAGE_FILE_NAME may be overridden on cpack's command line (-D) to build a copy with
# another version.

foreach(variable CPACK_ORVANT_WIXL CPACK_ORVANT_WIXL_HEAT CPACK_ORVANT_WXS CPACK_ORVANT_ICON
                 CPACK_TEMPORARY_DIRECTORY CPACK_TOPLEVEL_DIRECTORY CPACK_PACKAGE_FILE_NAME
                 CPACK_PACKAGE_VERSION)
    if(NOT ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()

if(NOT CPACK_PACKAGE_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "an MSI version is major.minor.patch, not ${CPACK_PACKAGE_VERSION}")
endif()

set(staged ${CPACK_TEMPORARY_DIRECTORY})
set(work ${CPACK_TOPLEVEL_DIRECTORY}/msi)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

file(STRINGS ${CPACK_ORVANT_WXS} upgrade_line REGEX "UpgradeCode=\"[0-9A-F-]+\"")
string(REGEX REPLACE ".*UpgradeCode=\"([0-9A-F-]+)\".*" "\\1" upgrade_code "${upgrade_line}")
string(UUID product_code NAMESPACE ${upgrade_code} NAME "orvant-panel ${CPACK_PACKAGE_VERSION}"
       TYPE SHA1 UPPER)

# The staged files but the program, one relative path a line, for wixl-heat.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${staged} ${staged}/*)
list(REMOVE_ITEM files orvant-panel.exe)
list(SORT files)
list(JOIN files "\n" file_list)
file(WRITE ${work}/files.txt "${file_list}\n")
execute_process(COMMAND ${CPACK_ORVANT_WIXL_HEAT} --prefix "" --directory-ref INSTALLDIR
                        --component-group ShippedFiles --var var.SourceDir --win64
    INPUT_FILE ${work}/files.txt OUTPUT_FILE ${work}/files.wxs
    RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "wixl-heat failed: ${error}")
endif()

# Made beside the staged files; CPack copies it into the package folder.
set(msi ${work}/${CPACK_PACKAGE_FILE_NAME}.msi)
# wixl takes the files it packs only as paths relative to where it runs.
file(RELATIVE_PATH icon ${staged} ${CPACK_ORVANT_ICON})
execute_process(COMMAND ${CPACK_ORVANT_WIXL} --arch x64 --output ${msi}
                        -D Version=${CPACK_PACKAGE_VERSION} -D ProductCode=${product_code}
                        -D SourceDir=. -D IconFile=${icon} -D Win64=yes
                        ${CPACK_ORVANT_WXS} ${work}/files.wxs
    WORKING_DIRECTORY ${staged}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "wixl failed:\n${output}")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES ${msi})
