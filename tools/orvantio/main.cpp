// SPDX-License-Identifier: MIT
// orvant-io: the lines of an ORVANT module from a shell or a script, through the panel's own
// backends: list the modules, read the levels of D0 to D7, set some lines, write all eight.

#include "app/backends.h"
#include "app/interruption.h"
#include "app/optionerrors.h"
#include "app/utf8locale.h"
#include "driver/diagnosticline.h"
#include "iorequest.h"
#include "iorun.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

constexpr int BadCommandLine = 2;

const char ExitStatus[] =
    "\n"
    "Exit status: 0 done, 1 the module failed during the command (stopped answering, pulled\n"
    "out), 2 a bad command line (nothing was sent to a module), 3 no such module (or none can\n"
    "be counted), 4 the module cannot be opened (no permission, held by another program or on\n"
    "its serial port), 5 interrupted by a signal (the module was closed).\n";

} // namespace

int main(int argc, char **argv) {
    useUtf8InCLocale();
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const IoCommandLine line = parseIoCommandLine(QCoreApplication::arguments());
    switch (line.action) {
    case IoCommandLine::Action::ShowHelp:
        out << line.text << ExitStatus;
        return 0;
    case IoCommandLine::Action::ShowVersion:
        out << line.text << '\n';
        return 0;
    case IoCommandLine::Action::Fail:
        err << OptionErrors::failureLines(u"orvant-io"_s, line.text) << '\n';
        return BadCommandLine;
    case IoCommandLine::Action::Run:
        break;
    }

    // From here a signal ends the command between its calls, with the module closed.
    const Interruption interruption;
    sendQtMessagesToDiagnosticLines();
    const IoRequest &request = line.request;
    QString error;
    DriverSelection selection = makeDriver(*request.driver, request.modules, request.trace, &error);
    if (!selection.backend) {
        err << OptionErrors::failureLines(u"orvant-io"_s, error) << '\n';
        return BadCommandLine;
    }
    // The simulated driver's modules are new in every run: nothing of them is kept.
    std::optional<LineRecords> records;
    if (!selection.simulated)
        records.emplace();
    IoRun run(selection.driver(), out, writeDiagnosticLine, std::move(records));
    return run.run(request);
}
