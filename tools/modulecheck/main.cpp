// SPDX-License-Identifier: MIT
// orvant-module-check: checks the attached module through the panel's libftdi backend and
// prints a table of what holds and what fails. Not installed; scripts/module-check.sh builds
// and runs it.

#include "modulecheck.h"

#include "app/utf8locale.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int BadCommandLine = 3;

const char Help[] =
    "Usage: orvant-module-check [--device N]\n"
    "\n"
    "Checks an attached ORVANT module through the libftdi backend of orvant-panel: every baud\n"
    "rate of the panel's list, all eight lines as outputs (written and read back from the\n"
    "pins) and as inputs, and that the module is left in its power-on state with the serial\n"
    "driver bound again.\n"
    "\n"
    "  --device N   check module N (counted from 0, as the panel counts); default 0\n"
    "  --help       show this text\n"
    "\n"
    "Exit status: 0 every row holds, 1 a row fails, 2 no module or it cannot be opened,\n"
    "3 a bad command line.\n";

} // namespace

int main(int argc, char **argv) {
    useUtf8InCLocale();
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    int device = 0;
    QStringList arguments = QCoreApplication::arguments().mid(1);
    while (!arguments.isEmpty()) {
        const QString argument = arguments.takeFirst();
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            out << Help;
            return 0;
        }
        QString value;
        if (argument == QLatin1String("--device")) {
            value = arguments.isEmpty() ? QString() : arguments.takeFirst();
        } else if (argument.startsWith(QLatin1String("--device="))) {
            value = argument.mid(9);
        } else {
            err << "orvant-module-check: unknown option '" << argument.left(60)
                << "'\nTry 'orvant-module-check --help'.\n";
            return BadCommandLine;
        }
        bool isNumber = false;
        device = value.toInt(&isNumber, 10);
        if (!isNumber || device < 0) {
            err << "orvant-module-check: --device needs a module number from 0 up, not '"
                << value.left(60) << "'\n";
            return BadCommandLine;
        }
    }
    ModuleCheck check(out, err);
    return check.run(device);
}
