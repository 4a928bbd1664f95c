// SPDX-License-Identifier: MIT
#include "exitdeadline.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/time.h>
#include <unistd.h>
#else
#include <system_error>
#include <thread>
#endif

#ifdef Q_OS_UNIX

namespace {

volatile std::sig_atomic_t deadlineExitCode = 0;

extern "C" void endAtDeadline(int) {
    _exit(deadlineExitCode);
}

} // namespace

void endWithin(std::chrono::milliseconds deadline, int exitCode) {
    // A timer signal rather than a thread: arming it needs nothing that a loaded machine may
    // refuse, and its handler only ends the process.
    deadlineExitCode = exitCode;
    struct sigaction action = {};
    action.sa_handler = endAtDeadline;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    const auto count = std::max<long long>(deadline.count(), 1);
    itimerval timer = {};
    timer.it_value.tv_sec = time_t(count / 1000);
    timer.it_value.tv_usec = suseconds_t(count % 1000 * 1000);
    setitimer(ITIMER_REAL, &timer, nullptr);
}

#else

void endWithin(std::chrono::milliseconds deadline, int exitCode) {
    try {
        std::thread([deadline, exitCode] {
            std::this_thread::sleep_for(deadline);
            // Nothing that may wait on the stuck part (not even flushing stdio, whose lock it
            // may hold): the program's own output is written by then.
            std::_Exit(exitCode);
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the end is then as long as the teardown.
    }
}

#endif
