// SPDX-License-Identifier: MIT
#include "checkprogram.h"

#include "app/backends.h"
#include "app/interruption.h"
#include "app/optionerrors.h"
#include "app/optionvalues.h"
#include "app/shownvalue.h"
#include "app/utf8locale.h"
#include "driver/diagnosticline.h"
#include "modulecheck.h"
#include "simulatedfaults.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <optional>
#include <string_view>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using OptionValues::alternatives;

// Both a command line that parse refuses and a driver that makeDriver cannot supply end with this
// code. The other nonzero codes come from ModuleCheck::run, and the text in ExitStatus has to stay
// in step with all of them.
constexpr int BadCommandLine = 3;

const char Description[] =
    "Checks an attached ORVANT module through a backend of orvant-panel: every baud rate of\n"
    "the panel's list, all eight lines as outputs (written and read back from the pins) and as\n"
    "inputs, and that the module is left in its power-on state with the serial driver bound\n"
    "again. Ctrl+C, SIGTERM, SIGHUP or a closed stdout stop it early, and it still leaves the\n"
    "module so. A module that stops answering ends the check at once.";

// Kept apart from Description because the parser prints the description above the option list,
// while this is written after the whole help text.
const char ExitStatus[] =
    "\n"
    "Exit status: 0 every row holds, 1 a row fails, 2 no module or it cannot be opened,\n"
    "3 a bad command line, 4 interrupted (a signal or a closed stdout) before every row was\n"
    "checked.\n";

// The command line, or the error that ends the program (one line, values quoted as shown).
struct Options {
    int device = 0;
    // Null once parse has met an unknown driver name, and error is set then, so error has to be
    // looked at before this is dereferenced.
    const Backend *driver = &defaultBackend();
    SimulatedFaults faults;
    bool faulty = false;
    bool help = false;
    QString error;
};

// Returns at the first problem, so at most one error is reported. It uses
// QCommandLineParser::parse, which hands errors back, where process would end the program itself
// with its own message and exit code.
Options parse(QCommandLineParser &parser, const QStringList &arguments) {
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption device(
        u"device"_s, u"check module N (counted from 0, as the panel counts); default 0"_s, u"N"_s);
    parser.addOption(device);
    const QStringList names = OptionValues::backendNames();
    const QCommandLineOption driver(u"driver"_s,
                                    u"check through this backend: %1; default %2"_s.arg(
                                        alternatives(names), defaultBackend().displayName()),
                                    u"name"_s);
    parser.addOption(driver);
    const QCommandLineOption fault(
        u"fault"_s,
        u"with --driver simulated only: give the simulated module a fault, to see the "
        "check's verdicts without hardware: Dn=0 or Dn=1 (stuck), Dn+Dm (shorted) or stops "
        "(stops answering once open); may be given more than once"_s,
        u"fault"_s);
    parser.addOption(fault);
    parser.setApplicationDescription(QString::fromLatin1(Description));
    // -device as --device; "-xyz" is one unknown option, not three.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    Options options;
    if (!parser.parse(arguments)) {
        options.error = OptionErrors::parseError(parser);
        return options;
    }
    // Tested after the parse but before the values: --help beside an unknown option is still an
    // error, while --help beside a bad --device value shows the help.
    if (parser.isSet(help)) {
        options.help = true;
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        options.error = OptionErrors::unexpectedArgument(parser.positionalArguments().constFirst());
        return options;
    }
    if (parser.isSet(driver)) {
        const QString name = parser.value(driver);
        options.driver = findBackend(name);
        if (!options.driver) {
            options.error =
                u"Unknown driver '%1': choose %2."_s.arg(shownValue(name), alternatives(names));
            return options;
        }
    }
    if (parser.isSet(fault)) {
        // Needs the driver resolved above. With no --driver this tests the default backend, so
        // --fault on its own is refused unless that backend has virtual modules.
        if (!options.driver->virtualModules) {
            options.error = u"--fault applies to --driver simulated only."_s;
            return options;
        }
        // Each --fault adds to the same set: --fault D3=0 --fault D1+D2 gives one module with both
        // faults. The first value refused ends the parse.
        for (const QString &value : parser.values(fault)) {
            if (!options.faults.add(value)) {
                options.error = OptionErrors::badValue(u"--fault"_s, value,
                                                       u"Dn=0, Dn=1, Dn+Dm (two lines) or stops"_s);
                return options;
            }
        }
        options.faulty = true;
    }
    if (parser.isSet(device)) {
        const QString value = parser.value(device);
        bool isNumber = false;
        // Base 10 is fixed, so 010 means module 10 and 0x1 is refused. Text that is no number or
        // overflows an int clears isNumber; -1 converts and is caught by the sign test. Whether
        // such a module exists is found out later, in ModuleCheck::findModule.
        options.device = value.toInt(&isNumber, 10);
        if (!isNumber || options.device < 0)
            options.error =
                OptionErrors::badValue(u"--device"_s, value, OptionErrors::moduleNumber());
    }
    return options;
}

} // namespace

// Help and command line errors return before any backend is touched. After that the libftdi
// backend gets a ModuleCheck that owns its driver, and every other backend one that borrows a
// driver made here.
int runModuleCheckProgram(int argc, char **argv, ModuleCheckRoots roots) {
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
#ifdef ORVANT_HAVE_LIBFTDI
    // Comparing through string_view compares the characters, even where name is a plain char
    // pointer.
    if (options.driver->name == std::string_view("libftdi")) {
        // This constructor builds the LibftdiDriver from roots and fills m_libftdi, which turns on
        // the rows about the kernel's serial driver. With the other constructor checkSerialDriver
        // returns at once.
        ModuleCheck check(out, err, std::move(roots));
        return check.run(options.device);
    }
#else
    (void)roots;
#endif
    QString error;
    // Declared before faulty and check so that it is destroyed after them: check holds a reference
    // to the driver, not a copy.
    const DriverSelection selection = makeDriver(*options.driver, 1, false, &error);
    if (!selection.backend) {
        err << OptionErrors::failureLines(u"orvant-module-check"_s, error) << '\n';
        return BadCommandLine;
    }
    FaultyModule faulty(*selection.backend, options.faults);
    // The wrapper is built in either case but stands between the check and the backend only when
    // --fault was given.
    Driver &driver = options.faulty ? static_cast<Driver &>(faulty) : *selection.backend;
    ModuleCheck check(out, err, driver, options.driver->displayName());
    // Gives 0, 1, 2 or 4 as ExitStatus lists them; 3 is returned only above.
    return check.run(options.device);
}
