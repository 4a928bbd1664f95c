# SPDX-License-Identifier: MIT
# The Qt plugins the Windows zip ships: the windows platform plugin and Qt's native Windows
# style, as imported targets, and ORVANT_QT_STYLE_PLUGIN, the style's. Included once by the
# top-level CMakeLists.txt, so that the zip's packaging and its test (tests/windows.cmake)
# both see them.
#
# Qt's native Windows style is the plugin "windowsvista" in Qt 6.4 (Debian 12) and
# "modernwindows" from Qt 6.7 on (Debian 13's Qt 6.8), which replaced it. A shared Qt 6.8 no
# longer makes its plugins' targets when its modules are found (QT_SKIP_AUTO_PLUGIN_INCLUSION
# is on by default), so the two are loaded here from the modules' folders where missing.
include_guard(GLOBAL)

if(Qt6Widgets_VERSION VERSION_LESS 6.7)
    set(ORVANT_QT_STYLE_PLUGIN QWindowsVistaStylePlugin)
else()
    set(ORVANT_QT_STYLE_PLUGIN QModernWindowsStylePlugin)
endif()

foreach(plugin IN ITEMS Gui:QWindowsIntegrationPlugin "Widgets:${ORVANT_QT_STYLE_PLUGIN}")
    string(REPLACE ":" ";" plugin "${plugin}")
    list(GET plugin 0 module)
    list(GET plugin 1 name)
    if(NOT TARGET Qt6::${name})
        include(${Qt6${module}_DIR}/Qt6${name}Config.cmake)
    endif()
    if(NOT TARGET Qt6::${name})
        message(FATAL_ERROR "Qt's ${name} is not in ${Qt6${module}_DIR}")
    endif()
endforeach()
