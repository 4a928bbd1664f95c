// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Ctrl+C (SIGINT), SIGTERM and SIGHUP (the terminal closed) while a tool works on a module,
// and a stdout whose reader has gone (`| head`): none of them ends the program where it
// stands, which would leave the module in bit-bang mode and taken from the kernel's serial
// driver. The tool asks between its steps whether to stop, and then leaves the module as it
// does at its end. For the programs without an event loop (the module check, orvant-io); the
// panel has TerminationSignals.
//
// While one exists, the three signals are caught and SIGPIPE is ignored (a write to a closed
// pipe fails instead). A signal interrupts a write that waits for a stalled reader. A signal
// the program was started to ignore stays ignored (nohup). On Windows, Ctrl+C, Ctrl+Break and
// SIGTERM are caught.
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
