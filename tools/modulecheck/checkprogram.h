// SPDX-License-Identifier: MIT
#pragma once

#ifdef ORVANT_HAVE_LIBFTDI
#include "driver/libftdi/serialportusers.h"
// Where the libftdi backend looks for programs on the module's serial port.
using ModuleCheckRoots = SerialPortUsers::Roots;
#else
// No backend of this build looks for programs on a serial port.
struct ModuleCheckRoots {};
#endif

// The whole program orvant-module-check, as main() runs it: its command line, the signals and
// the closed stdout that stop it early, the check and its exit code. roots: where the libftdi
// backend looks for programs on the module's serial port (the system's, unless a test gives a
// tree of its own).
int runModuleCheckProgram(int argc, char **argv, ModuleCheckRoots roots = {});
