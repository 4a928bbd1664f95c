// SPDX-License-Identifier: MIT
#pragma once

#include "driver/libftdi/serialportusers.h"

// The whole program orvant-module-check, as main() runs it: its command line, the signals and
// the closed stdout that stop it early, the check and its exit code. roots: where the backend
// looks for programs on the module's serial port (the system's, unless a test gives a tree
// of its own).
int runModuleCheckProgram(int argc, char **argv, SerialPortUsers::Roots roots = {});
