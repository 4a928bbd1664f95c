// SPDX-License-Identifier: MIT
#include "iorequest.h"

#include "app/optionerrors.h"
#include "app/optionvalues.h"
#include "app/shownvalue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using OptionValues::alternatives;
using OptionValues::backendNames;
using OptionValues::numberIn;

// The help text and the range check of --modules both take the limit from here, so they cannot
// drift apart.
constexpr int MaximumModules = 16;

const char Description[] =
    "Reads and sets the eight lines D0 to D7 of an ORVANT module from a shell or a script.\n"
    "\n"
    "Commands:\n"
    "  list              the modules attached: number, serial number, description, USB path\n"
    "                    and whether another program holds them\n"
    "  read [Dn...]      the levels of D7 to D0 on the pins (or of the lines named)\n"
    "  set Dn=V...       V is 1 or 0 (the line an output at that level) or in (an input);\n"
    "                    the lines not named keep their direction and level\n"
    "  write BYTE        all eight lines outputs at the levels of BYTE (0xA5, 165, 0b10100101)\n"
    "\n"
    "With more than one module attached, read, set and write need --device, --serial or\n"
    "--usb-path. The chip keeps its lines as set after orvant-io has ended; see orvant-io(1).";

// "D3" or "d3": the line's number, else nothing.
std::optional<int> lineNumber(const QString &name) {
    // The length is tested first, which keeps at(0) and at(1) in range. D8, D10 and an empty name
    // all give nothing.
    if (name.size() != 2 || (name.at(0) != u'D' && name.at(0) != u'd') || name.at(1) < u'0' ||
        name.at(1) > u'7')
        return std::nullopt;
    // The digits are consecutive code units, so '3' minus '0' is 3.
    return name.at(1).unicode() - u'0';
}

// 0xA5, 0b10100101 or 165.
std::optional<std::uint8_t> byteValue(const QString &text) {
    // ok stays false when no branch below takes the text, so an empty text or one such as -1 is
    // refused by the test at the end.
    bool ok = false;
    uint value = 0;
    // The prefix is cut off before the conversion. A bare 0x is too short for this branch and
    // falls to the decimal one, where the x makes it fail. Decimal is asked for by base, so 010 is
    // ten.
    if (text.startsWith(u"0x"_s, Qt::CaseInsensitive) && text.size() > 2)
        value = text.mid(2).toUInt(&ok, 16);
    else if (text.startsWith(u"0b"_s, Qt::CaseInsensitive) && text.size() > 2)
        value = text.mid(2).toUInt(&ok, 2);
    else if (!text.isEmpty() && text.at(0).isDigit())
        value = text.toUInt(&ok, 10);
    // Checked before the narrowing: 256 would otherwise become 0 and set every line low instead of
    // being refused.
    if (!ok || value > 0xFF)
        return std::nullopt;
    return std::uint8_t(value);
}

// The request in such a line holds only its defaults, so a caller has to look at the action before
// it uses the request.
IoCommandLine failure(const QString &error) {
    IoCommandLine line;
    line.action = IoCommandLine::Action::Fail;
    line.text = error;
    return line;
}

IoCommandLine shown(IoCommandLine::Action action, const QString &text) {
    IoCommandLine line;
    line.action = action;
    line.text = text;
    return line;
}

const QString AssignmentWanted = u"a line D0 to D7 with =1, =0 or =in, as D3=1"_s;

} // namespace

// Stops at the first problem and returns it as a Fail line. The order matters: help and version
// come before any value is checked, the driver before --modules, and the choice of module before
// the command, since list refuses such a choice.
IoCommandLine parseIoCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Description));
    // With this, -json is read as --json and not as the four short options j, s, o and n.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // The names and help texts come from the list of backends, so a backend added there appears in
    // --help without a change here.
    QStringList drivers;
    for (const Backend &backend : backends())
        drivers.append(u"%1 (%2)"_s.arg(backend.displayName(), QString::fromLatin1(backend.help)));
    const QCommandLineOption driver(u"driver"_s,
                                    u"Driver backend: %1. Default: %2."_s.arg(
                                        alternatives(drivers), defaultBackend().displayName()),
                                    u"name"_s);
    const QCommandLineOption modules(
        u"modules"_s,
        u"Number of virtual modules for the simulated driver (0 to %1, default 1)."_s.arg(
            MaximumModules),
        u"N"_s);
    const QCommandLineOption device(
        u"device"_s, u"The module of that number, counted from 0 as list counts them."_s, u"N"_s);
    const QCommandLineOption serial(u"serial"_s, u"The module with that serial number."_s, u"S"_s);
    const QCommandLineOption usbPath(
        u"usb-path"_s, u"The module on that USB bus and port path, as list shows it (1-1.2)."_s,
        u"path"_s);
    const QCommandLineOption json(u"json"_s,
                                  u"Print the outcome as one line of JSON, for programs."_s);
    const QCommandLineOption trace(
        u"trace"_s, u"Print every driver call with its arguments and status on stderr."_s);
    parser.addOptions({driver, modules, device, serial, usbPath, json, trace});
    parser.addPositionalArgument(u"command"_s, u"list, read, set or write, and its arguments."_s,
                                 u"command [argument...]"_s);

    // parse() hands errors back, where process() would print them and end the program itself. It
    // also leaves --help and --version to the code below.
    if (!parser.parse(arguments))
        return failure(OptionErrors::parseError(parser));
    if (parser.isSet(help)) {
        // Qt's usage line shows the program as it was started, or a placeholder when it has no
        // application object to ask. Both are replaced, so the help reads the same whatever path
        // the program was started by.
        QString text = parser.helpText();
        const QString program = arguments.isEmpty() ? QString() : arguments.constFirst();
        text.replace(u"Usage: "_s + program + u' ', u"Usage: orvant-io "_s);
        text.replace(u"<executable_name>"_s, u"orvant-io"_s);
        return shown(IoCommandLine::Action::ShowHelp, text);
    }
    if (parser.isSet(version))
        return shown(IoCommandLine::Action::ShowVersion,
                     u"orvant-io %1"_s.arg(QString::fromLatin1(ORVANT_PANEL_VERSION)));

    // Starts from the defaults of IoRequest; the blocks below overwrite only what the command line
    // gives.
    IoCommandLine result;
    IoRequest &request = result.request;
    if (parser.isSet(driver)) {
        const QString name = parser.value(driver);
        request.driver = findBackend(name);
        // The default backend is replaced even by a null result, so the test right after has to
        // return before anything uses the pointer.
        if (!request.driver)
            return failure(u"Unknown driver '%1': choose %2."_s.arg(shownValue(name),
                                                                    alternatives(backendNames())));
    }
    if (parser.isSet(modules)) {
        // Asks the backend chosen above, so this block has to stay after the one for --driver. The
        // order on the command line does not matter: --modules 2 --driver simulated works as well
        // as the reverse.
        if (!request.driver->virtualModules)
            return failure(
                u"--modules applies to --driver %1 only."_s.arg(alternatives(backendNames(true))));
        const QString value = parser.value(modules);
        // 0 is allowed and asks for a simulated bus with no module on it.
        const std::optional<int> count = numberIn(value, 0, MaximumModules);
        if (!count)
            return failure(OptionErrors::badValue(u"--modules"_s, value,
                                                  u"a number from 0 to %1"_s.arg(MaximumModules)));
        request.modules = *count;
    }
    // Each option counts once when given, so --device 0 --serial X makes 2 and is refused. After
    // this test at most one of the three blocks below runs, and choice is set at most once. The
    // count is used again for list.
    const int choices =
        int(parser.isSet(device)) + int(parser.isSet(serial)) + int(parser.isSet(usbPath));
    if (choices > 1)
        return failure(u"Choose the module one way: --device, --serial or --usb-path."_s);
    if (parser.isSet(device)) {
        const QString value = parser.value(device);
        // Only the form can be judged here, as the number of modules attached is not known yet;
        // IoRun::chosen compares the number with what it finds.
        const std::optional<int> number = numberIn(value, 0, std::numeric_limits<int>::max());
        if (!number)
            return failure(
                OptionErrors::badValue(u"--device"_s, value, OptionErrors::moduleNumber()));
        request.choice = IoRequest::Choice::Number;
        request.device = *number;
    }
    if (parser.isSet(serial)) {
        request.serial = parser.value(serial);
        // An empty serial number would compare equal to that of a module whose serial number could
        // not be read, and so choose it by accident.
        if (request.serial.isEmpty())
            return failure(OptionErrors::badValue(u"--serial"_s, request.serial,
                                                  u"a serial number as list shows it"_s));
        request.choice = IoRequest::Choice::Serial;
    }
    if (parser.isSet(usbPath)) {
        request.usbPath = parser.value(usbPath);
        // Takes a bus, a hyphen and ports parted by dots: 1-1.2 and 3-4 pass, 1.2 and 1- do not.
        // Static, so the pattern is built once.
        static const QRegularExpression form(u"^[0-9]+-[0-9]+(\\.[0-9]+)*$"_s);
        if (!form.match(request.usbPath).hasMatch())
            return failure(
                OptionErrors::badValue(u"--usb-path"_s, request.usbPath,
                                       u"a bus and port path as list shows it, as 1-1.2"_s));
        request.choice = IoRequest::Choice::UsbPath;
    }
    request.json = parser.isSet(json);
    request.trace = parser.isSet(trace);

    // Options are already taken out, wherever they stood, so the first word left is the command
    // and the rest are its arguments.
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return failure(u"No command: give list, read, set or write."_s);
    const QString command = words.constFirst();
    const QStringList rest = words.mid(1);
    if (command == u"list"_s) {
        request.command = IoRequest::Command::List;
        if (!rest.isEmpty())
            return failure(OptionErrors::unexpectedArgument(rest.constFirst()));
        // Refused and not ignored, so that nobody takes the full table for a selection.
        if (choices > 0)
            return failure(u"list shows every module: it takes no --device, --serial or "
                           "--usb-path."_s);
    } else if (command == u"read"_s) {
        request.command = IoRequest::Command::Read;
        for (const QString &name : rest) {
            const std::optional<int> line = lineNumber(name);
            if (!line)
                return failure(
                    OptionErrors::badValue(u"read"_s, name, u"a line D0 to D7, as D3"_s));
            // Naming a line twice does no harm here, since the bits are merged: D0 D3 D0 gives
            // 0x09. With no name the mask stays 0, which IoRun::printLevels takes as all eight.
            request.readLines |= std::uint8_t(1u << *line);
        }
    } else if (command == u"set"_s) {
        request.command = IoRequest::Command::Set;
        if (rest.isEmpty())
            return failure(u"set needs at least one line, as D3=1."_s);
        for (const QString &assignment : rest) {
            // Split at the first equals sign, so D3=1=0 has the value 1=0 and is refused below.
            // Without a sign the index is -1, and the line is left empty to be refused the same
            // way.
            const qsizetype equals = assignment.indexOf(u'=');
            const std::optional<int> line =
                equals < 0 ? std::nullopt : lineNumber(assignment.left(equals));
            const QString value = equals < 0 ? QString() : assignment.mid(equals + 1);
            if (!line || (value != u"0"_s && value != u"1"_s && value != u"in"_s))
                return failure(OptionErrors::badValue(u"set"_s, assignment, AssignmentWanted));
            const auto bit = std::uint8_t(1u << *line);
            // The last one must not simply win: after D3=1, a D3=0 would not clear the level bit
            // already set, and D3=in would make the line both output and input.
            if (request.change.named() & bit)
                return failure(u"D%1 is named twice."_s.arg(*line));
            if (value == u"in"_s) {
                request.change.inputs |= bit;
            } else {
                // For =0 only this bit is set; it is what tells a line driven low from one not
                // named. D3=1 D4=0 D5=in gives outputs 0x18, levels 0x08 and inputs 0x20.
                request.change.outputs |= bit;
                if (value == u"1"_s)
                    request.change.levels |= bit;
            }
        }
    } else if (command == u"write"_s) {
        request.command = IoRequest::Command::Write;
        if (rest.isEmpty())
            return failure(u"write needs the byte for D7 to D0, as 0xA5."_s);
        if (rest.size() > 1)
            return failure(OptionErrors::unexpectedArgument(rest.at(1)));
        const std::optional<std::uint8_t> byte = byteValue(rest.constFirst());
        if (!byte)
            return failure(
                OptionErrors::badValue(u"write"_s, rest.constFirst(),
                                       u"a byte from 0 to 255, as 0xA5, 165 or 0b10100101"_s));
        // Every line is named as an output, so IoRun::change has no unnamed line whose earlier
        // state it would need to keep.
        request.change = {0xFF, *byte, 0};
    } else {
        return failure(
            u"Unknown command '%1': choose list, read, set or write."_s.arg(shownValue(command)));
    }
    return result;
}
