// SPDX-License-Identifier: MIT
#include "exitdeadline.h"

#include <cstdlib>
#include <thread>

void endWithin(std::chrono::milliseconds deadline, int exitCode) {
    std::thread([deadline, exitCode] {
        std::this_thread::sleep_for(deadline);
        // Nothing that may wait on the stuck part (not even flushing stdio, whose lock it may
        // hold): the program's own output is written by then.
        std::_Exit(exitCode);
    }).detach();
}
