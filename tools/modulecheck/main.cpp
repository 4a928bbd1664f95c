// SPDX-License-Identifier: MIT
// orvant-module-check: checks the attached module through one of the panel's backends (the
// libftdi backend by default on Linux, the vendor library's on Windows) and prints a table of
// what holds and what fails. Installed beside the panel; scripts/module-check.sh builds and
// runs it from a checkout.

#include "checkprogram.h"

int main(int argc, char **argv) {
    return runModuleCheckProgram(argc, argv);
}
