// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Ctrl+C (SIGINT), SIGTERM and SIGHUP (the terminal closed) during the check, and a stdout
// whose reader has gone (`| head`): none of them ends the program where it stands, which
// would leave the module in bit-bang mode with the last pattern on its outputs. The check
// asks between its steps whether to stop, and then leaves the module as it does at its end.
//
// While one exists, the three signals are caught and SIGPIPE is ignored (a write to a closed
// pipe fails instead). A signal interrupts a write that waits for a stalled reader. A signal
// the program was started to ignore stays ignored (nohup).
class Interruption final {
public:
    Interruption();
    ~Interruption();
    Interruption(const Interruption &) = delete;
    Interruption &operator=(const Interruption &) = delete;

    // The signal that arrived first, or 0.
    static int signalNumber();
    // "SIGINT", "SIGTERM", "SIGHUP", or "signal n".
    static QString signalName(int number);
};
