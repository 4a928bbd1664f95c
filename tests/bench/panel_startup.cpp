// SPDX-License-Identifier: MIT
// The panel exactly as the program starts it, with its command line, reporting its first paint
// and quitting there.

#include "app/application.h"
#include "app/panelstartup.h"
#include "main/tfrm_main.h"
#include "startupprobe.h"

int main(int argc, char **argv) {
    return runPanel(argc, argv, [](PanelStartup &panel) { installStartupProbe(*panel.window()); });
}
