// SPDX-License-Identifier: MIT
// orvant-module-check: checks the attached module through the panel's libftdi backend and
// prints a table of what holds and what fails. Not installed; scripts/module-check.sh builds
// and runs it.

#include "driver/diagnosticline.h"
#include "driver/shownvalue.h"
#include "interruption.h"
#include "modulecheck.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int BadCommandLine = 3;

const char Description[] =
    "Checks an attached ORVANT module through the libftdi backend of orvant-panel: every baud\n"
    "rate of the panel's list, all eight lines as outputs (written and read back from the\n"
    "pins) and as inputs, and that the module is left in its power-on state with the serial\n"
    "driver bound again. Ctrl+C, SIGTERM, SIGHUP or a closed stdout stop it early, and it\n"
    "still leaves the module so.";

const char ExitStatus[] =
    "\n"
    "Exit status: 0 every row holds, 1 a row fails, 2 no module or it cannot be opened,\n"
    "3 a bad command line, 4 interrupted (a signal or a closed stdout) before every row was\n"
    "checked.\n";

// The command line, or the error that ends the program (one line, values quoted as shown).
struct Options {
    int device = 0;
    bool help = false;
    QString error;
};

// The argument the user wrote for the unknown option name.
QString unknownArgument(const QStringList &arguments, const QString &name) {
    for (const QString &argument : arguments.mid(1)) {
        QString written = argument.section(u'=', 0, 0);
        if (written.startsWith(u'-') &&
            QStringView(written).mid(written.startsWith(u"--"_s) ? 2 : 1) == name)
            return written;
    }
    return name;
}

Options parse(QCommandLineParser &parser, const QStringList &arguments) {
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption device(
        u"device"_s, u"check module N (counted from 0, as the panel counts); default 0"_s, u"N"_s);
    parser.addOption(device);
    parser.setApplicationDescription(QString::fromLatin1(Description));
    // -device as --device; "-xyz" is one unknown option, not three.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    Options options;
    const QString needsNumber = u"--device needs a module number from 0 up, not '%1'"_s;
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            options.error = u"unknown option '%1'\nTry 'orvant-module-check --help'."_s.arg(
                shownValue(unknownArgument(arguments, parser.unknownOptionNames().constFirst())));
        } else {
            // The only other error: --device last, without its value.
            options.error = needsNumber.arg(QString());
        }
        return options;
    }
    if (parser.isSet(help)) {
        options.help = true;
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        options.error = u"unexpected argument '%1'\nTry 'orvant-module-check --help'."_s.arg(
            shownValue(parser.positionalArguments().constFirst()));
        return options;
    }
    if (parser.isSet(device)) {
        const QString value = parser.value(device);
        bool isNumber = false;
        options.device = value.toInt(&isNumber, 10);
        if (!isNumber || options.device < 0)
            options.error = needsNumber.arg(shownValue(value));
    }
    return options;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    const Options options = parse(parser, QCoreApplication::arguments());
    if (options.help) {
        QString help = parser.helpText();
        // The parser names the program as it was started (a path).
        help.replace(u"Usage: "_s + QCoreApplication::arguments().constFirst() + u' ',
                     u"Usage: orvant-module-check "_s);
        out << help << ExitStatus;
        return 0;
    }
    if (!options.error.isEmpty()) {
        err << "orvant-module-check: " << options.error << '\n';
        return BadCommandLine;
    }

    // From here a signal or a closed stdout stops the check through its leaving steps.
    const Interruption interruption;
    sendQtMessagesToDiagnosticLines();
    ModuleCheck check(out, err);
    return check.run(options.device);
}
