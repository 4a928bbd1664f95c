// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <memory>

class QSocketNotifier;

// While it exists, SIGTERM, SIGINT and SIGHUP end the event loop as closing the main window
// does (exit code 0), instead of killing the program where it stands: whatever runs after the
// loop, the backends' clean-up among it, still runs. The handler only writes the signal's
// number into a socket pair; a notifier on the event loop reads it and quits.
//
// Needs the application object. Does nothing where there are no POSIX signals.
class TerminationSignals final {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

private:
#ifdef Q_OS_UNIX
    std::unique_ptr<QSocketNotifier> m_notifier;
#endif
};
