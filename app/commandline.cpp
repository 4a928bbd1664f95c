#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <array>

namespace {

constexpr int MaximumModules = 16;

constexpr std::array AllDrivers = {DriverKind::Simulated, DriverKind::Libftdi, DriverKind::D2xx};

// Qt's own options (-platform, -style, ...) are taken by QApplication; they are known here so
// that the command line can be checked before the application object exists.
void addQtOptions(QCommandLineParser &parser) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const char *const withValue[] = {
        "platform",
        "platformpluginpath",
        "platformtheme",
        "plugin",
        "qwindowgeometry",
        "qwindowicon",
        "qwindowtitle",
        "display",
        "geometry",
        "style",
        "stylesheet",
        "session",
        "name",
        "title",
        "qmljsdebugger",
        "visual",
        "ncols",
        "cmap",
    };
    const char *const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    for (const char *name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

CommandLine failure(const QString &message) {
    return CommandLine{.action = CommandLine::Action::Fail, .options = {}, .text = message};
}

QString helpText(const QCommandLineParser &parser) {
    // Without an application object the parser cannot know the program's name.
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), QStringLiteral("orvant-panel"));
    return text;
}

} // namespace

DriverKind defaultDriverKind() {
    // The platform's own way to the module: the vendor library on Windows, libftdi1 elsewhere.
#ifdef Q_OS_WIN
    return DriverKind::D2xx;
#else
    return DriverKind::Libftdi;
#endif
}

QString driverName(DriverKind kind) {
    switch (kind) {
    case DriverKind::Simulated:
        return QStringLiteral("simulated");
    case DriverKind::Libftdi:
        return QStringLiteral("libftdi");
    case DriverKind::D2xx:
        return QStringLiteral("d2xx");
    }
    return {};
}

CommandLine parseCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Test panel for ORVANT USB I/O modules (eight lines in bit-bang mode)."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption driverOption(
        QStringLiteral("driver"),
        QStringLiteral("Driver backend: simulated (virtual modules, no hardware), libftdi "
                       "(libftdi1 over libusb) or d2xx (the vendor's D2XX library). Default: %1.")
            .arg(driverName(defaultDriverKind())),
        QStringLiteral("name"));
    const QCommandLineOption modulesOption(
        QStringLiteral("modules"),
        QStringLiteral("Number of virtual modules for the simulated driver (0 to %1, default 1).")
            .arg(MaximumModules),
        QStringLiteral("N"));
    const QCommandLineOption traceOption(
        QStringLiteral("trace"),
        QStringLiteral("Print every driver call with its arguments and status on stderr."));
    parser.addOption(driverOption);
    parser.addOption(modulesOption);
    parser.addOption(traceOption);
    addQtOptions(parser);

    if (!parser.parse(arguments))
        return failure(parser.errorText());
    if (parser.isSet(helpOption))
        return CommandLine{
            .action = CommandLine::Action::ShowHelp, .options = {}, .text = helpText(parser)};
    if (parser.isSet(versionOption))
        return CommandLine{
            .action = CommandLine::Action::ShowVersion,
            .options = {},
            .text = QStringLiteral("orvant-panel %1").arg(QCoreApplication::applicationVersion())};
    if (!parser.positionalArguments().isEmpty())
        return failure(QStringLiteral("Unexpected argument '%1'.")
                           .arg(parser.positionalArguments().constFirst()));

    CommandLine result;
    result.options.driver = defaultDriverKind();
    if (parser.isSet(driverOption)) {
        const QString name = parser.value(driverOption);
        const auto found = std::find_if(AllDrivers.begin(), AllDrivers.end(),
                                        [&](DriverKind kind) { return driverName(kind) == name; });
        if (found == AllDrivers.end())
            return failure(QStringLiteral("Unknown driver '%1': choose simulated, libftdi or d2xx.")
                               .arg(name));
        result.options.driver = *found;
    }
    if (parser.isSet(modulesOption)) {
        if (result.options.driver != DriverKind::Simulated)
            return failure(QStringLiteral("--modules applies to --driver simulated only."));
        bool isNumber = false;
        const QString value = parser.value(modulesOption);
        const int modules = value.toInt(&isNumber, 10);
        if (!isNumber || modules < 0 || modules > MaximumModules)
            return failure(
                QStringLiteral("Bad value '%1' for --modules: give a number from 0 to %2.")
                    .arg(value)
                    .arg(MaximumModules));
        result.options.modules = modules;
    }
    result.options.trace = parser.isSet(traceOption);
    return result;
}
