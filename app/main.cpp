// SPDX-License-Identifier: MIT
#include "application.h"
#include "parentconsole.h"

int main(int argc, char **argv) {
    // Comes first because runPanel() may print help or errors straight away.
    attachToParentConsole();
    return runPanel(argc, argv);
}
