// SPDX-License-Identifier: MIT
#pragma once

#include <csignal>

#include <signal.h>

// For QProcess::setChildProcessModifier(): in the child, before it becomes the started
// program, every signal handled as by default and none blocked, as from a login shell and
// whatever this test process inherited (a shell starts background jobs with SIGINT and SIGQUIT
// ignored; ignored and blocked signals pass on to the started program). Async-signal-safe, as
// the child of a threaded process must be.
inline void resetSignalsInChild() {
    for (int number = 1; number < NSIG; ++number)
        std::signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}
