// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

// Once the panel has given back its modules, what is left of the program's end is Qt's own
// teardown, which on Wayland can hang now and then (waiting on the compositor). After this
// call the process ends within `deadline` with `exitCode`, however long the rest would take:
// when the time is up and the process still runs, it ends with _exit() (from a timer signal,
// SIGALRM, where there are POSIX signals; from a thread of its own elsewhere).
//
// Call it once, after everything of the program's own that must be given back is given back.
void endWithin(std::chrono::milliseconds deadline, int exitCode);
