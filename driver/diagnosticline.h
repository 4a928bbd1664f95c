// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Lines on stderr (the trace, the problems the program tells its user, Qt's own warnings)
// that can neither end nor freeze the program: whoever reads stderr may have gone
// (`| head -1`) or stopped reading (`| less` left unscrolled), and the program (the panel,
// the module check) must go on serving its user and give its modules back when it ends.

// Writes line and a line feed to stderr at once, or drops it when stderr cannot take it now
// (a full pipe, a stopped terminal, a reader that has gone). A line longer than an atomic
// pipe write is cut, ending in "...". Lines dropped are counted and named in front of the
// next line that gets through, in the same write. Safe to call from any thread.
void writeDiagnosticLine(const QString &line);

// The program goes on when a pipe's reader has gone: a write to it fails instead of ending
// the program with SIGPIPE. Does nothing where there is no SIGPIPE (Windows, where such a
// write only fails).
void surviveClosedPipes();

// Qt's warnings and other messages go through writeDiagnosticLine(), formatted as Qt's own
// handler formats them. For the programs that speak to a user (the panel and the tools on
// its start-up, the module check), not for tests, whose framework keeps its own handler. Not on
// Windows, where Qt's own handler sends them to the debugger when the program has no console, and
// where writing cannot be asked about first.
void sendQtMessagesToDiagnosticLines();
