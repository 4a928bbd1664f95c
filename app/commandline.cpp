// SPDX-License-Identifier: MIT
#include "commandline.h"

#include "optionerrors.h"
#include "optionvalues.h"
#include "shownvalue.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <limits>
#include <optional>

namespace {

using OptionValues::alternatives;
using OptionValues::backendNames;
using OptionValues::numberIn;

// Used for the check of --modules as well as for the help and error texts, so a change here
// reaches all three.
constexpr int MaximumModules = 16;

// Qt's own options, which QApplication takes (-platform, -style, ...). They are known here so
// that the command line can be checked before the application object exists; --help-all
// lists them.
struct QtOption {
    // Without dashes, as QCommandLineOption expects it.
    const char *name;
    // Null for an option without a value.
    const char *valueName;
    const char *help;
};

// An option missing from this table makes parse() fail as unknown, even if QApplication would take
// it. The values are not used here: QApplication reads them again from argv.
constexpr QtOption QtOptions[] = {
    {"platform", "name[:options]", "Qt platform plugin: xcb, wayland, offscreen, ..."},
    {"platformpluginpath", "path", "Folder in which Qt looks for platform plugins."},
    {"platformtheme", "theme", "Qt platform theme."},
    {"plugin", "plugin", "Additional Qt input plugin to load; may be given more than once."},
    {"qwindowgeometry", "geometry", "Geometry of the first window, as WIDTHxHEIGHT+X+Y."},
    {"qwindowicon", "icon", "Default window icon."},
    {"icon", "icon", "Same as --qwindowicon (X11)."},
    {"qwindowtitle", "title", "Title of the first window."},
    {"display", "display", "X11 display to use instead of $DISPLAY."},
    {"geometry", "geometry", "Same as --qwindowgeometry (X11)."},
    {"style", "style", "Qt widget style (the panel always uses Fusion)."},
    {"stylesheet", "file", "Qt style sheet for all windows."},
    {"session", "session", "Restores the application from an earlier session."},
    {"name", "name", "Instance name of the application (X11)."},
    {"title", "title", "Same as --qwindowtitle (X11)."},
    {"qmljsdebugger", "value", "Settings of the QML debugger (the panel has no QML)."},
    {"visual", "id", "X11 visual to use."},
    {"ncols", "count", "Number of colours to allocate (X11)."},
    {"cmap", "value", "Colour map setting (X11)."},
    {"reverse", nullptr, "Lays the windows out from right to left."},
    {"widgetcount", nullptr, "Prints the number of widgets left at exit."},
    {"nograb", nullptr, "Never grabs the mouse or keyboard (X11)."},
    {"dograb", nullptr, "Grabs the mouse and keyboard even under a debugger (X11)."},
    {"sync", nullptr, "Runs X11 in synchronous mode, for debugging."},
    {"testability", nullptr, "Loads Qt's testability plugin, for test tools."},
    {"qdevel", nullptr, "Accepted for older programs; does nothing."},
    {"qdebug", nullptr, "Accepted for older programs; does nothing."},
};

// A null valueName becomes an empty string, which makes the option one without a value. The
// difference matters in "-platform offscreen": because platform has a value name, the parser takes
// "offscreen" as its value; otherwise the word would be left over and refused as an unexpected
// argument.
void addQtOptions(QCommandLineParser &parser, bool listed) {
    for (const QtOption &qtOption : QtOptions) {
        QCommandLineOption option(QString::fromLatin1(qtOption.name),
                                  QString::fromLatin1(qtOption.help),
                                  QString::fromLatin1(qtOption.valueName));
        // A hidden option is still parsed like the others; it is only left out of the help text.
        if (!listed)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// Built from the backend table, so a new row shows up in the help by itself, as in "simulated
// (virtual modules, no hardware)".
QString driverHelp() {
    QStringList entries;
    for (const Backend &backend : backends())
        entries.append(QStringLiteral("%1 (%2)").arg(backend.displayName(),
                                                     QString::fromLatin1(backend.help)));
    // Both texts go into one arg() call, so a percent sign inside a backend's description would
    // not be taken for a placeholder.
    return QStringLiteral("Driver backend: %1. Default: %2.")
        .arg(alternatives(entries), defaultBackend().displayName());
}

// The options keep their defaults and mean nothing here: the caller must look at action first.
CommandLine failure(const QString &message) {
    return CommandLine{.action = CommandLine::Action::Fail, .options = {}, .text = message};
}

// Holds the parser with the option objects that serve as keys for isSet() and value(). The parser
// must stay the first member: members are initialised in the order of their declaration, and help
// and version are made by calls on it.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help;
    // Not added to the parser below: addHelpOption() already registers --help-all along with
    // --help. This object only serves to ask for it, since isSet() goes by the option's name.
    QCommandLineOption helpAll{QStringLiteral("help-all")};
    QCommandLineOption version;
    QCommandLineOption driver{QStringLiteral("driver"), driverHelp(), QStringLiteral("name")};
    QCommandLineOption modules{
        QStringLiteral("modules"),
        QStringLiteral("Number of virtual modules for the simulated driver (0 to %1, default 1).")
            .arg(MaximumModules),
        QStringLiteral("N")};
    QCommandLineOption device{
        QStringLiteral("device"),
        QStringLiteral("Number of the module to open, counted from 0 in the order the modules "
                       "are counted (default 0, the first)."),
        QStringLiteral("N")};
    QCommandLineOption serial{
        QStringLiteral("serial"),
        QStringLiteral("Serial number of the module to open, as the module gives it (instead of "
                       "--device; found among the modules attached at each open)."),
        QStringLiteral("S")};
    QCommandLineOption trace{
        QStringLiteral("trace"),
        QStringLiteral("Print every driver call with its arguments and status on stderr.")};
    QCommandLineOption view{
        QStringLiteral("view"),
        QStringLiteral("Show the window \"Modul\" beside the panel for a real module too: what "
                       "the panel set on the module it opened and the levels of its lines, read "
                       "from the module (FT_GetBitMode) four times a second while it is open; "
                       "the reads are not traced. The simulated driver always shows its "
                       "modules.")};

    // listQtOptions: whether the help names Qt's own options too.
    explicit Parser(bool listQtOptions)
        : help(parser.addHelpOption())
        , version(parser.addVersionOption()) {
        parser.setApplicationDescription(QStringLiteral(
            "Test panel for ORVANT USB I/O modules (eight lines in bit-bang mode)."));
        // Qt's options are customarily written with one dash. Without this mode "-platform" would
        // be read as the short options p, l, a and so on.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({driver, modules, device, serial, trace, view});
        addQtOptions(parser, listQtOptions);
    }

    // The text depends only on the options added, so it can be had from a Parser that has parsed
    // nothing.
    QString helpText() const {
        // Without an application object the parser cannot know the program's name.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("orvant-panel"));
        return text;
    }
};

CommandLine shownText(const QString &text, CommandLine::Action action) {
    return CommandLine{.action = action, .options = {}, .text = text};
}

} // namespace

// Checks run from general to particular, and the first that applies decides the result. Help and
// version come before the checks of values, so "--help --driver nonsense" still shows the help.
// Later checks rely on earlier ones: --modules needs the driver settled, and --serial looks at
// whether --device was given.
CommandLine parseCommandLine(const QStringList &arguments) {
    Parser line(false);
    QCommandLineParser &parser = line.parser;
    // parse() only reports a failure, where process() would print it and end the program itself.
    // An unknown option fails here even beside --help.
    if (!parser.parse(arguments))
        return failure(OptionErrors::parseError(parser));
    if (parser.isSet(line.help))
        return shownText(line.helpText(), CommandLine::Action::ShowHelp);
    // Whether Qt's options are hidden is fixed when a Parser is built, so the longer help needs a
    // second one.
    if (parser.isSet(line.helpAll))
        return shownText(Parser(true).helpText(), CommandLine::Action::ShowHelp);
    // The version is the one setApplicationIdentity() stored, so that must have run before; the
    // static setter and getter need no application object.
    if (parser.isSet(line.version))
        return shownText(
            QStringLiteral("orvant-panel %1").arg(QCoreApplication::applicationVersion()),
            CommandLine::Action::ShowVersion);
    // The panel takes options only. A forgotten "--driver" as in "orvant-panel d2xx" ends here,
    // and only the first such word is named.
    if (!parser.positionalArguments().isEmpty())
        return failure(OptionErrors::unexpectedArgument(parser.positionalArguments().constFirst()));

    // Starts as a plain run with the defaults of PanelOptions: the platform's backend, one virtual
    // module, module 0. Options not given leave these alone.
    CommandLine result;
    if (parser.isSet(line.driver)) {
        const QString name = parser.value(line.driver);
        // Null for an unknown name; the check that follows returns, so past this block the driver
        // is never null.
        result.options.driver = findBackend(name);
        if (!result.options.driver)
            return failure(QStringLiteral("Unknown driver '%1': choose %2.")
                               .arg(shownValue(name), alternatives(backendNames())));
    }
    if (parser.isSet(line.modules)) {
        // Judged by the driver in force, not by whether --driver was given. "--modules 2" alone
        // fails, as neither default backend has virtual modules; "--driver simulated --modules 2"
        // passes, in either order.
        if (!result.options.driver->virtualModules)
            return failure(QStringLiteral("--modules applies to --driver %1 only.")
                               .arg(alternatives(backendNames(true))));
        const QString value = parser.value(line.modules);
        // Both ends are allowed: 0 gives a simulated driver without modules, 16 is the most, and
        // 17 is refused.
        const std::optional<int> modules = numberIn(value, 0, MaximumModules);
        if (!modules)
            return failure(OptionErrors::badValue(
                QStringLiteral("--modules"), value,
                QStringLiteral("a number from 0 to %1").arg(MaximumModules)));
        result.options.modules = *modules;
    }
    if (parser.isSet(line.device)) {
        const QString value = parser.value(line.device);
        // Bounded only by what an int holds; whether a module of that number exists is not looked
        // at here.
        const std::optional<int> device = numberIn(value, 0, std::numeric_limits<int>::max());
        if (!device)
            return failure(OptionErrors::badValue(QStringLiteral("--device"), value,
                                                  OptionErrors::moduleNumber()));
        result.options.device = *device;
    }
    // An empty serial in PanelOptions means opening by number, so an empty value is refused
    // instead of quietly choosing module 0. The length counts UTF-8 bytes, not characters: an "ä"
    // takes two.
    if (parser.isSet(line.serial)) {
        // Asks whether the option was given, not for its value: "--device 0 --serial X" fails too,
        // although 0 is the default.
        if (parser.isSet(line.device))
            return failure(QStringLiteral("--serial and --device both choose the module: give "
                                          "one of them."));
        // The last one given, as for every other option.
        const QString value = parser.value(line.serial);
        // A serial number longer than the driver lists can match no module.
        if (value.isEmpty() || value.toUtf8().size() >= qsizetype(FT_LIST_TEXT_SIZE))
            return failure(
                OptionErrors::badValue(QStringLiteral("--serial"), value,
                                       QStringLiteral("the module's serial number, 1 to %1 bytes")
                                           .arg(FT_LIST_TEXT_SIZE - 1)));
        result.options.serial = value;
    }
    result.options.trace = parser.isSet(line.trace);
    result.options.view = parser.isSet(line.view);
    return result;
}
