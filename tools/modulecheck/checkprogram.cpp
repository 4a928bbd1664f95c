// SPDX-License-Identifier: MIT
#include "checkprogram.h"

#include "app/optionerrors.h"
#include "app/utf8locale.h"
#include "driver/diagnosticline.h"
#include "interruption.h"
#include "modulecheck.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <utility>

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

Options parse(QCommandLineParser &parser, const QStringList &arguments) {
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption device(
        u"device"_s, u"check module N (counted from 0, as the panel counts); default 0"_s, u"N"_s);
    parser.addOption(device);
    parser.setApplicationDescription(QString::fromLatin1(Description));
    // -device as --device; "-xyz" is one unknown option, not three.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    Options options;
    if (!parser.parse(arguments)) {
        options.error = OptionErrors::parseError(parser);
        return options;
    }
    if (parser.isSet(help)) {
        options.help = true;
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        options.error = OptionErrors::unexpectedArgument(parser.positionalArguments().constFirst());
        return options;
    }
    if (parser.isSet(device)) {
        const QString value = parser.value(device);
        bool isNumber = false;
        options.device = value.toInt(&isNumber, 10);
        if (!isNumber || options.device < 0)
            options.error =
                OptionErrors::badValue(u"--device"_s, value, OptionErrors::moduleNumber());
    }
    return options;
}

} // namespace

int runModuleCheckProgram(int argc, char **argv, SerialPortUsers::Roots roots) {
    useUtf8InCLocale();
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
        err << OptionErrors::failureLines(u"orvant-module-check"_s, options.error) << '\n';
        return BadCommandLine;
    }

    // From here a signal or a closed stdout stops the check through its leaving steps.
    const Interruption interruption;
    sendQtMessagesToDiagnosticLines();
    ModuleCheck check(out, err, std::move(roots));
    return check.run(options.device);
}
