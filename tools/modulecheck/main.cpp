// SPDX-License-Identifier: MIT
// orvant-module-check: checks the attached module through the panel's libftdi backend and
// prints a table of what holds and what fails. Not installed; scripts/module-check.sh builds
// and runs it.

#include "checkprogram.h"

int main(int argc, char **argv) {
    return runModuleCheckProgram(argc, argv);
}
