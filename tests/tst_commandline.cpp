// SPDX-License-Identifier: MIT
// The command line: choosing the driver and the module to open, the trace, help, and errors
// before any window opens.

#include "testsupport.h"
#include "toolrun.h"

#include "app/commandline.h"
#include "app/panelstartup.h"
#include "app/shownvalue.h"
#include "driver/observeddriver.h"
#include "moduleview/virtualmodulepanel.h"
#include "moduleview/virtualmoduleview.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Checks how the arguments of orvant-panel become options, messages and driver calls. Table-driven
// tests hand argument lists to parseCommandLine() and compare the resulting action, options and
// text. Others run the built program through runProgram() and look at its exit code and both
// output streams. A third group builds the window on simulated modules, clicks its buttons and
// compares what appears on stderr and in the controls; stderrLinesOf() redirects this process's
// own stderr for them. The program's path comes from ORVANT_PANEL_BINARY, which initTestCase()
// requires before the tests start.
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

// Lines written to stderr (the real file descriptor) while action runs.
QStringList stderrLinesOf(const std::function<void()> &action) {
    // The redirect works on the file descriptor, so it also catches text that does not go through
    // Qt or C++ streams. The temporary file disappears again when this object goes out of scope.
    QTemporaryFile capture;
    // Without a file the action is not run at all; the one placeholder line makes the caller's
    // comparison fail with a readable reason.
    if (!capture.open())
        return {u"<no temporary file>"_s};
    // Text still buffered from before belongs to the real stderr. Without this flush it would land
    // in the capture and show up as a line of the action.
    std::fflush(stderr);
    // A second descriptor for the real stderr, kept so that the redirect can be undone; it is
    // closed once stderr is restored.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    // Whatever the action writes has to be written before it returns, since the redirect ends
    // right after it.
    action();
    // Flush again while the file is still in place, otherwise buffered output of the action would
    // go to the real stderr and be missing from the result.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its file offset with the file, so after the writes the
    // position is at the end and reading would give nothing.
    capture.seek(0);
    // Skipping empty parts removes the piece after the last newline, so an action that writes
    // nothing gives an empty list. Blank lines are lost as well and cannot be tested this way.
    return QString::fromLocal8Bit(capture.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Second line of the program's error output, compared as a whole in programRejectsBeforeWindow().
const QString Hint = u"Try 'orvant-panel --help'."_s;

// The shipped program, run to its end. Without a display and without the offscreen platform:
// what the program finds before the application object exists needs neither.
ToolRun runProgram(const QStringList &arguments) {
    // The child gets a changed copy of this environment; the test process keeps its own platform
    // setting, which its windows need.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"QT_QPA_PLATFORM"_s);
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    // initTestCase() has made sure that the variable is set, so the path is not empty here.
    return runTool(qEnvironmentVariable("ORVANT_PANEL_BINARY"), arguments, 20000, environment);
}

// Builds the long values for the length limits, where the exact count decides the result: 60
// characters are quoted whole, 61 are cut.
QString repeated(char character, int count) {
    return QString(count, QLatin1Char(character));
}

// What the panel and the virtual module view show after "öffnen" with these arguments.
struct OpenSeen {
    // Lines written to stderr during the click. If the command line or the start fails, the error
    // text stands here instead, so that a comparison shows it.
    QStringList trace;
    // Text of the window's state field after the click, copied before the panel is destroyed.
    QString state;
    // State texts of the virtual modules in index order, one for each module panel the view has.
    QStringList moduleStates;
};

// Takes the same way as a user: parses the arguments, starts the panel with the resulting options
// and clicks the open button. The result holds copies, because the panel and its widgets end with
// this function.
OpenSeen openWith(const QStringList &arguments) {
    OpenSeen seen;
    const CommandLine line = parseCommandLine(QStringList{u"orvant-panel"_s} + arguments);
    // Help, version and errors leave no options to start with; their text is returned in place of
    // the trace.
    if (line.action != CommandLine::Action::Run)
        return {{line.text}, {}, {}};
    // The panel as the program starts it, with these options.
    PanelStartup panel(line.options);
    // The view is needed for the module states, so a panel without one counts as a failed start
    // here too.
    if (!panel.isValid() || !panel.moduleView())
        return {{panel.error()}, {}, {}};
    // Shown through the startup object first; showWindow() below then deals with the main window
    // that gets the click.
    panel.show();
    TFRM_Main &form = *panel.window();
    VirtualModuleView &view = *panel.moduleView();
    showWindow(form);
    // Just the click is captured. Anything written while parsing or starting stays out of the
    // trace.
    seen.trace = stderrLinesOf([&] { click(form.but_open); });
    seen.state = form.ED_state->text();
    // The condition declares the pointer and ends the loop at the first index without a module
    // panel. With --modules=0 that is index 0, and moduleStates stays empty.
    for (int index = 0; VirtualModulePanel *module = view.modulePanel(index); ++index) {
        // Found by object name, not by position. A module without such a label still adds an
        // entry, so the list keeps one entry per module and the others keep their places.
        auto *label = module->findChild<QLabel *>(u"state"_s);
        seen.moduleStates.append(label ? label->text() : u"<no state>"_s);
    }
    return seen;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data fills the table for the slot of the same name without that ending, which then runs once
// per row and reads its columns with QFETCH.
class tst_CommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void parse_data();
    void parse();
    void qtOptionsPass_data();
    void qtOptionsPass();
    void errorsQuoteValues_data();
    void errorsQuoteValues();
    void programRejectsBeforeWindow_data();
    void programRejectsBeforeWindow();
    void programHelpAndVersion();
    void programHelpAll();
    void traceReportsEachOperation();
    void simulatedModules();
    void deviceChoosesModule_data();
    void deviceChoosesModule();
    void sameSerialTwice();
    void serialOption_data();
    void serialOption();
};

// A skip in initTestCase() skips the whole class, including the tests that call parseCommandLine()
// in this process and would not need the program.
void tst_CommandLine::initTestCase() {
    setUpTestApplication();
    if (qEnvironmentVariableIsEmpty("ORVANT_PANEL_BINARY"))
        QSKIP("ORVANT_PANEL_BINARY is not set: run through ctest");
}

// The columns after "action" give the expected options. parse() compares them for Run rows alone;
// for help, version and errors they are fillers, and "message" carries the expectation.
void tst_CommandLine::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("modules");
    QTest::addColumn<int>("device");
    QTest::addColumn<bool>("trace");
    QTest::addColumn<QString>("message");

    using A = CommandLine::Action;
    // Asked from the code, not written down, because the rows without --driver must agree with
    // whatever backend is the default.
    const QString fallback = defaultBackend().displayName();
    // Shows the defaults the other rows build on: one module, device 0, no trace.
    QTest::newRow("nothing") << QStringList{} << A::Run << fallback << 1 << 0 << false << QString();
    QTest::newRow("simulated") << QStringList{u"--driver"_s, u"simulated"_s} << A::Run
                               << u"simulated"_s << 1 << 0 << false << QString();
    // Mixes the joined form --driver=simulated with the separated form --modules 3; both must give
    // the same kind of result.
    QTest::newRow("simulated with modules and trace")
        << QStringList{u"--driver=simulated"_s, u"--modules"_s, u"3"_s, u"--trace"_s} << A::Run
        << u"simulated"_s << 3 << 0 << true << QString();
    // Zero is a valid count, the lower end of the range 0 to 16, and must not turn back into the
    // default of one.
    QTest::newRow("no module") << QStringList{u"--driver"_s, u"simulated"_s, u"--modules=0"_s}
                               << A::Run << u"simulated"_s << 0 << 0 << false << QString();
    QTest::newRow("libftdi") << QStringList{u"--driver"_s, u"libftdi"_s} << A::Run << u"libftdi"_s
                             << 1 << 0 << false << QString();
    QTest::newRow("d2xx traced") << QStringList{u"--trace"_s, u"--driver"_s, u"d2xx"_s} << A::Run
                                 << u"d2xx"_s << 1 << 0 << true << QString();
    // There is no column for --view; parse() works out the expected value from the arguments.
    QTest::newRow("libftdi with the view")
        << QStringList{u"--driver"_s, u"libftdi"_s, u"--view"_s} << A::Run << u"libftdi"_s << 1 << 0
        << false << QString();
    // If the parser did not know that -platform and -style take a value, "offscreen" and "fusion"
    // would be refused as unexpected arguments.
    QTest::newRow("Qt's own options pass")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"-style"_s,
                       u"fusion"_s,    u"--driver"_s,  u"simulated"_s}
        << A::Run << u"simulated"_s << 1 << 0 << false << QString();
    // Device numbers count from 0, so 1 is the second of the two modules.
    QTest::newRow("second virtual module")
        << QStringList{u"--driver"_s, u"simulated"_s, u"--modules"_s, u"2"_s, u"--device"_s, u"1"_s}
        << A::Run << u"simulated"_s << 2 << 1 << false << QString();
    QTest::newRow("device on hardware")
        << QStringList{u"--device=3"_s} << A::Run << fallback << 1 << 3 << false << QString();
    // The parser does not compare --device with --modules: 5 with one module is still Run. That
    // there is no such module comes out on opening, see deviceChoosesModule().
    QTest::newRow("device beyond the modules")
        << QStringList{u"--driver=simulated"_s, u"--device=5"_s} << A::Run << u"simulated"_s << 1
        << 5 << false << QString();
    QTest::newRow("device 0") << QStringList{u"--driver=d2xx"_s, u"--device"_s, u"0"_s} << A::Run
                              << u"d2xx"_s << 1 << 0 << false << QString();
    // For help the message is a fragment that the text must contain, not the whole text.
    QTest::newRow("help") << QStringList{u"--help"_s} << A::ShowHelp << fallback << 1 << 0 << false
                          << u"--driver <name>"_s;
    QTest::newRow("help names the device")
        << QStringList{u"-h"_s} << A::ShowHelp << fallback << 1 << 0 << false << u"--device <N>"_s;
    QTest::newRow("help-all") << QStringList{u"--help-all"_s} << A::ShowHelp << fallback << 1 << 0
                              << false << u"--platform <name[:options]>"_s;
    // Help wins over a valid option given before it; the driver column is a filler in this row.
    QTest::newRow("help-all after others")
        << QStringList{u"--driver=simulated"_s, u"--help-all"_s} << A::ShowHelp << fallback << 1
        << 0 << false << u"--qwindowgeometry <geometry>"_s;
    // The version is written out here, so this row has to change together with the program's
    // version.
    QTest::newRow("version") << QStringList{u"--version"_s} << A::ShowVersion << fallback << 1 << 0
                             << false << u"orvant-panel 0.1.0"_s;
    // The message names the option without its leading dashes.
    QTest::newRow("unknown option") << QStringList{u"--fast"_s} << A::Fail << fallback << 1 << 0
                                    << false << u"Unknown option 'fast'."_s;
    QTest::newRow("unknown driver")
        << QStringList{u"--driver"_s, u"serial"_s} << A::Fail << fallback << 1 << 0 << false
        << u"Unknown driver 'serial': choose simulated, libftdi or "
           "d2xx."_s;
    // The option stands last, so nothing is left that could be its value.
    QTest::newRow("driver without name") << QStringList{u"--driver"_s} << A::Fail << fallback << 1
                                         << 0 << false << u"Missing value after '--driver'."_s;
    QTest::newRow("modules not a number")
        << QStringList{u"--driver"_s, u"simulated"_s, u"--modules"_s, u"two"_s} << A::Fail
        << fallback << 1 << 0 << false
        << u"Bad value 'two' for --modules: give a number from 0 to 16."_s;
    // Joined with "=", so that -1 cannot be read as an option of its own.
    QTest::newRow("modules negative")
        << QStringList{u"--driver"_s, u"simulated"_s, u"--modules=-1"_s} << A::Fail << fallback << 1
        << 0 << false << u"Bad value '-1' for --modules: give a number from 0 to 16."_s;
    // The first number above the range; 16 is the last one the message allows.
    QTest::newRow("modules too many")
        << QStringList{u"--driver"_s, u"simulated"_s, u"--modules=17"_s} << A::Fail << fallback << 1
        << 0 << false << u"Bad value '17' for --modules: give a number from 0 to 16."_s;
    // The count 2 is within the range, so the refusal comes from the combination with a driver for
    // real hardware.
    QTest::newRow("modules for real hardware")
        << QStringList{u"--driver"_s, u"libftdi"_s, u"--modules=2"_s} << A::Fail << fallback << 1
        << 0 << false << u"--modules applies to --driver simulated only."_s;
    QTest::newRow("positional") << QStringList{u"module.txt"_s} << A::Fail << fallback << 1 << 0
                                << false << u"Unexpected argument 'module.txt'."_s;
    // A bad module number is refused whatever the driver.
    const QString badDevice = u"Bad value '%1' for --device: give a module number, 0 for the "
                              "first."_s;
    // Values that must not pass as a module number. 2147483648 is one more than the largest 32-bit
    // signed integer; 2147483647 is accepted and used in deviceChoosesModule_data(). "0x1" shows
    // that the number is read as decimal.
    const struct {
        const char *name;
        const char *value;
    } devices[] = {
        {"device negative", "-1"},          {"device not a number", "second"},
        {"device with a fraction", "1.5"},  {"device empty", ""},
        {"device too large", "2147483648"}, {"device in hex", "0x1"},
    };
    // The "=" form ties the value to the option whatever it looks like, and the same value is
    // expected back, quoted in the message.
    for (const auto &device : devices) {
        const QString value = QString::fromLatin1(device.value);
        QTest::newRow(device.name)
            << QStringList{u"--driver=simulated"_s, u"--device="_s + value} << A::Fail << fallback
            << 1 << 0 << false << badDevice.arg(value);
    }
    QTest::newRow("device without a number")
        << QStringList{u"--device"_s} << A::Fail << fallback << 1 << 0 << false
        << u"Missing value after '--device'."_s;
}

void tst_CommandLine::qtOptionsPass_data() {
    // Every option QGuiApplication, QApplication and the X11 platform plugin take (in Qt 6.4
    // and 6.8), with a value where Qt reads one, in the single-dash form Qt's documentation
    // gives; the panel must not refuse what Qt itself accepts.
    QTest::addColumn<QStringList>("arguments");
    // These options consume the argument that follows them.
    const char *const withValue[] = {
        "platform",
        "platformpluginpath",
        "platformtheme",
        "plugin",
        "qwindowgeometry",
        "qwindowicon",
        "qwindowtitle",
        "session",
        "style",
        "stylesheet",
        "qmljsdebugger",
        "display",
        "geometry",
        "title",
        "icon",
        "name",
        "visual",
    };
    // "x" stands for the value. A parser that took the option to have none would see "x" as a
    // positional argument and fail.
    for (const char *name : withValue)
        QTest::newRow(name) << QStringList{u'-' + QString::fromLatin1(name), u"x"_s};
    // Flags without a value. If the parser expected one, it would swallow the --trace that
    // qtOptionsPass() appends, and options.trace would stay false.
    const char *const withoutValue[] = {
        "reverse", "widgetcount", "testability", "nograb", "dograb", "qdevel", "qdebug",
    };
    for (const char *name : withoutValue)
        QTest::newRow(name) << QStringList{u'-' + QString::fromLatin1(name)};
    // Qt's options also come with the value joined on; here too the --trace that follows must be
    // left alone.
    QTest::newRow("style=") << QStringList{u"-style=fusion"_s};
}

void tst_CommandLine::qtOptionsPass() {
    QFETCH(QStringList, arguments);
    // --trace goes last on purpose: it is the argument an option would wrongly take as its value,
    // and its effect can be read from the options.
    const CommandLine line =
        parseCommandLine(QStringList{u"orvant-panel"_s} + arguments + QStringList{u"--trace"_s});
    QVERIFY2(line.action == CommandLine::Action::Run, qPrintable(line.text));
    // The value is Qt's, not taken for an option or an argument of the panel's.
    QVERIFY(line.options.trace);
}

void tst_CommandLine::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, driver);
    QFETCH(int, modules);
    QFETCH(int, device);
    QFETCH(bool, trace);
    QFETCH(QString, message);

    // The list starts with the program name, as in argv, and the options follow it.
    const CommandLine result = parseCommandLine(QStringList{u"orvant-panel"_s} + arguments);
    QCOMPARE(result.action, action);
    // Run rows have an empty message, which every text contains, so this check matters for help,
    // version and errors.
    QVERIFY2(result.text.contains(message), qPrintable(result.text));
    // Errors are short and fixed, so they are compared in full; help and version texts may hold
    // more than the fragment.
    if (action == CommandLine::Action::Fail)
        QCOMPARE(result.text, message);
    if (action == CommandLine::Action::Run) {
        // Checked before the driver pointer is used below; a failed QVERIFY leaves the function.
        QVERIFY(result.options.driver);
        QCOMPARE(result.options.driver->displayName(), driver);
        QCOMPARE(result.options.modules, modules);
        QCOMPARE(result.options.device, device);
        QCOMPARE(result.options.trace, trace);
        // Expected straight from the row's arguments, so a row that wants the view must spell the
        // option exactly "--view".
        QCOMPARE(result.options.view, arguments.contains(u"--view"_s));
    }
}

void tst_CommandLine::errorsQuoteValues_data() {
    // An error quotes the value the user gave on one line, with control characters escaped,
    // and cuts it after 60 characters (escapes counted as shown, never split).
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // Far longer than a terminal line, to show that the length of the input does not reach the
    // message.
    const QString huge = repeated('x', 100000);
    // The cut form: 60 characters and then three dots, which do not count towards the 60.
    const QString shownHuge = repeated('x', 60) + u"..."_s;
    QTest::newRow("long unknown option")
        << QStringList{u"--"_s + huge} << u"Unknown option '%1'."_s.arg(shownHuge);
    QTest::newRow("long driver")
        << QStringList{u"--driver="_s + huge}
        << u"Unknown driver '%1': choose simulated, libftdi or d2xx."_s.arg(shownHuge);
    // 100000 digits fit no integer type. The overflow must end in the same message as any other
    // bad number, with the value cut.
    QTest::newRow("long modules")
        << QStringList{u"--driver=simulated"_s, u"--modules="_s + repeated('7', 100000)}
        << u"Bad value '%1...' for --modules: give a number from 0 to 16."_s.arg(repeated('7', 60));
    QTest::newRow("long device")
        << QStringList{u"--device"_s, repeated('1', 100000)}
        << u"Bad value '%1...' for --device: give a module number, 0 for the first."_s.arg(
               repeated('1', 60));
    QTest::newRow("long argument")
        << QStringList{huge} << u"Unexpected argument '%1'."_s.arg(shownHuge);
    // Exactly at the limit: 60 characters stay whole and get no dots.
    QTest::newRow("60 characters whole")
        << QStringList{repeated('y', 60)} << u"Unexpected argument '%1'."_s.arg(repeated('y', 60));
    // One above the limit: the last character goes and the dots come.
    QTest::newRow("61 characters cut") << QStringList{repeated('y', 61)}
                                       << u"Unexpected argument '%1...'."_s.arg(repeated('y', 60));
    // The newline turns into a backslash and an "n", two visible characters, and the message stays
    // on one line.
    QTest::newRow("newline in a driver name")
        << QStringList{u"--driver=simu\nlated"_s}
        << u"Unknown driver 'simu\\nlated': choose simulated, libftdi or d2xx."_s;
    // Tab has a short escape, the escape character 0x1b has none and is shown in hex. The "[31m"
    // after it is ordinary text and stays.
    QTest::newRow("tab and escape in a device")
        << QStringList{u"--device=1\t\x1b[31m"_s}
        << u"Bad value '1\\t\\x1b[31m' for --device: give a module number, 0 for the first."_s;
    QTest::newRow("carriage return in an option")
        << QStringList{u"--fa\rst"_s} << u"Unknown option 'fa\\rst'."_s;
    // Covers the control characters outside the short escapes: 0x01, the delete character 0x7f,
    // and U+009B from the range above ASCII.
    QTest::newRow("other controls in hex")
        << QStringList{u"a\x01\x7f\u009b"_s} << u"Unexpected argument 'a\\x01\\x7f\\x9b'."_s;
    // 59 letters and a newline shown as two characters make 61. A cut at 60 would leave a lone
    // backslash, so the whole escape goes and 59 letters remain.
    QTest::newRow("escape not split at the cut")
        << QStringList{repeated('z', 59) + u"\n"_s}
        << u"Unexpected argument '%1...'."_s.arg(repeated('z', 59));
    // Each newline takes two of the 60 characters, so 30 of the 1000 are shown.
    QTest::newRow("many newlines")
        << QStringList{u"--driver="_s + QString(1000, u'\n')}
        << u"Unknown driver '%1...': choose simulated, libftdi or d2xx."_s.arg(
               QString(u"\\n"_s).repeated(30));
    // Printable characters are not escaped, including one that needs a surrogate pair in UTF-16.
    QTest::newRow("letters beyond ASCII kept")
        << QStringList{u"--driver=schnittstelle-ä-€-😀"_s}
        << u"Unknown driver 'schnittstelle-ä-€-😀': choose simulated, libftdi or d2xx."_s;
    // The emoji is two UTF-16 units, so the text is 61 units long. Cutting at 60 would leave half
    // a pair, an invalid string; the cut falls back to 59.
    QTest::newRow("pair not split at the cut")
        << QStringList{repeated('w', 59) + u"😀"_s}
        << u"Unexpected argument '%1...'."_s.arg(repeated('w', 59));
}

void tst_CommandLine::errorsQuoteValues() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CommandLine result = parseCommandLine(QStringList{u"orvant-panel"_s} + arguments);
    // A value this odd must still lead to Fail; the text is then compared in full, dots and
    // escapes included.
    QCOMPARE(result.action, CommandLine::Action::Fail);
    QCOMPARE(result.text, message);
}

// The messages are beginnings of the output, with the program name in front that
// parseCommandLine() itself does not add.
void tst_CommandLine::programRejectsBeforeWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option")
        << QStringList{u"--fast"_s} << u"orvant-panel: Unknown option 'fast'."_s;
    QTest::newRow("bad modules") << QStringList{u"--driver=simulated"_s, u"--modules=x"_s}
                                 << u"orvant-panel: Bad value 'x' for --modules"_s;
    QTest::newRow("unknown driver")
        << QStringList{u"--driver=usb"_s} << u"orvant-panel: Unknown driver 'usb'"_s;
    QTest::newRow("negative device") << QStringList{u"--driver=simulated"_s, u"--device=-1"_s}
                                     << u"orvant-panel: Bad value '-1' for --device"_s;
    QTest::newRow("device not a number") << QStringList{u"--device"_s, u"first"_s}
                                         << u"orvant-panel: Bad value 'first' for --device"_s;
    // The cut has to survive the way through the real process: 60 letters and the dots arrive, not
    // 100000.
    QTest::newRow("huge value") << QStringList{u"--driver"_s, repeated('q', 100000)}
                                << u"orvant-panel: Unknown driver '%1...': choose"_s.arg(
                                       repeated('q', 60));
    // Unescaped, this value would add a line of its own to the output and could pass for text of
    // the program.
    QTest::newRow("newline in a value")
        << QStringList{u"--modules=1\nTry this"_s, u"--driver=simulated"_s}
        << u"orvant-panel: Bad value '1\\nTry this' for --modules"_s;
}

void tst_CommandLine::programRejectsBeforeWindow() {
    // The error is one line, then the hint, and nothing else: no window, no display needed.
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const ToolRun run = runProgram(arguments);
    // Usage errors have their own exit code, apart from the 0 of help and version.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith(message), qPrintable(run.report()));
    QVERIFY2(run.err.contains(u"--help"_s), qPrintable(run.err));
    // Windows' text streams end each line in CR LF; the lines are the same.
    const QStringList lines = QString(run.err).replace(u"\r\n"_s, u"\n"_s).split(u'\n');
    // Two lines that each end in a newline split into three pieces, the last one empty. A warning
    // from Qt or a second error would raise the count.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1), Hint);
    QCOMPARE(lines.at(2), QString());
    // Bounds the error line for the huge value as well: 60 quoted characters, the dots and the
    // fixed text stay below 200.
    QVERIFY(lines.at(0).size() < 200);
    // Errors belong on stderr, so that a script reading stdout gets nothing.
    QVERIFY(run.out.isEmpty());
}

void tst_CommandLine::programHelpAndVersion() {
    // Help that was asked for is a result, not an error: it goes to stdout with exit code 0, and
    // stderr stays empty.
    const ToolRun help = runProgram({u"--help"_s});
    QCOMPARE(help.exitCode, 0);
    for (const QString &word :
         {u"--driver <name>"_s, u"simulated"_s, u"libftdi"_s, u"d2xx"_s, u"--modules <N>"_s,
          u"--device <N>"_s, u"--trace"_s, u"--view"_s, u"--version"_s, u"--help-all"_s})
        QVERIFY2(help.out.contains(word), qPrintable(word));
    QVERIFY2(help.out.startsWith(u"Usage: orvant-panel [options]"_s), qPrintable(help.out));
    // The short help leaves Qt's options out; they appear with --help-all, see programHelpAll().
    QVERIFY(!help.out.contains(u"platformtheme"_s));
    QVERIFY(help.err.isEmpty());

    const ToolRun version = runProgram({u"--version"_s});
    QCOMPARE(version.exitCode, 0);
    // Adjacent string literals are joined by the compiler, so the macro must expand to a string
    // literal; the empty literal at the end carries the _s suffix for the whole. trimmed() removes
    // the line end.
    QCOMPARE(version.out.trimmed(), u"orvant-panel " ORVANT_PANEL_VERSION ""_s);
}

void tst_CommandLine::programHelpAll() {
    // The whole help, Qt's own options with it, and no window: this runs without a display.
    const ToolRun help = runProgram({u"--help-all"_s});
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.err.isEmpty(), qPrintable(help.report()));
    QVERIFY2(help.out.startsWith(u"Usage: orvant-panel [options]"_s), qPrintable(help.out));
    // Run as a second process, so that the comparison follows the options as they are and needs no
    // list here.
    const ToolRun shortHelp = runProgram({u"--help"_s});
    // Every option of the short help is in the long one, then Qt's options.
    const QRegularExpression optionName(u"--[a-z-]+"_s);
    // The pattern captures the bare name, "--driver" from "--driver <name>". A new option in the
    // short help is thus checked without a change to this test.
    for (const QRegularExpressionMatch &match : optionName.globalMatch(shortHelp.out))
        QVERIFY2(help.out.contains(match.captured()), qPrintable(match.captured()));
    // Qt's options are shown with two dashes and the name of their value, although
    // qtOptionsPass_data() tests them with one dash.
    for (const QString &word :
         {u"--platform <name[:options]>"_s, u"--platformpluginpath <path>"_s,
          u"--platformtheme <theme>"_s, u"--style <style>"_s, u"--display <display>"_s,
          u"--qwindowgeometry <geometry>"_s, u"--reverse"_s, u"--sync"_s})
        QVERIFY2(help.out.contains(word), qPrintable(word));
}

void tst_CommandLine::traceReportsEachOperation() {
    // The driver the factory builds for --trace reports each of the four operations.
    PanelOptions options;
    options.driver = findBackend(u"simulated");
    options.trace = true;
    QString error;
    // The number of modules is left at its default, which is why the count below is 1.
    const DriverSelection selection =
        makeDriver(*options.driver, options.modules, options.trace, &error);
    // A missing backend means that the factory failed; the reason it stored is shown.
    QVERIFY2(selection.backend, qPrintable(error));
    QVERIFY(selection.simulated);
    // The window works on a driver that belongs to the selection. Declared after it, the window is
    // destroyed first and does not outlive its driver.
    TFRM_Main form(selection.driver());
    showWindow(form);
    // All four clicks share one capture, so the order of the trace lines is tested along with
    // their content.
    const QStringList lines = stderrLinesOf([&] {
        click(form.but_search);
        click(form.but_open);
        chooseFromList(form.CB_Baud, u"9600"_s);
        click(form.BUT_discon);
    });
    // The handle that FT_Open returns, 0x1, must come back in the calls for the rate and for
    // closing.
    QCOMPARE(lines,
             QStringList({u"FT_ListDevices(arg2=null, flags=0x80000000) -> 0 FT_OK, count=1"_s,
                          u"FT_Open(device=0) -> 0 FT_OK, handle=0x1"_s,
                          u"FT_SetBaudRate(handle=0x1, baud=9600) -> 0 FT_OK"_s,
                          u"FT_Close(handle=0x1) -> 0 FT_OK"_s}));
    QCOMPARE(form.PAN_Baud->caption(), u"9600"_s);
    // The simulated driver keeps its own record. Four calls there and four lines above mean that
    // tracing neither hides nor repeats a call.
    QCOMPARE(selection.simulated->calls().size(), std::size_t(4));
}

void tst_CommandLine::simulatedModules() {
    PanelOptions options;
    options.driver = findBackend(u"simulated");
    options.modules = 3;
    QString error;
    const DriverSelection selection =
        makeDriver(*options.driver, options.modules, options.trace, &error);
    QVERIFY(selection.backend);
    // Without the trace option the tracing layer is not built.
    QVERIFY(!selection.tracing);
    // The window must be given the observed driver, not the backend beneath it, or an observer
    // would miss the window's calls.
    QCOMPARE(&selection.driver(), static_cast<Driver *>(selection.observed.get()));
    TFRM_Main form(selection.driver());
    showWindow(form);
    // The search does reach the driver, as the count below shows, yet nothing is written to
    // stderr.
    QVERIFY(stderrLinesOf([&] { click(form.but_search); }).isEmpty());
    // Three is not the default, so the number must have come from the options through the factory.
    QCOMPARE(form.ED_count->text(), u"3"_s);
}

void tst_CommandLine::deviceChoosesModule_data() {
    // What "öffnen" writes on stderr with --trace: the calls, and why no module was opened.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("modules");

    const QString open = u"geöffnet"_s;
    const QString closed = u"geschlossen"_s;
    // Builds the trace line of a successful open. The handle is 0x1 in each row, because
    // openWith() starts a new simulated driver and this is its first open.
    const auto opened = [](int device) {
        return u"FT_Open(device=%1) -> 0 FT_OK, handle=0x1"_s.arg(device);
    };
    const auto notFound = [](qint64 device) {
        return u"FT_Open(device=%1) -> 2 FT_DEVICE_NOT_FOUND"_s.arg(device);
    };
    const auto counted = [](int count) {
        return u"FT_ListDevices(arg2=null, flags=0x80000000) -> 0 FT_OK, count=%1"_s.arg(count);
    };
    // Trace line for reading one module's serial number by index. The first arg() fills %1, the
    // second %2.
    const auto serialOf = [](int device, const QString &serial) {
        return u"FT_ListDevices(index=%1, flags=0x40000001) -> 0 FT_OK, text=\"%2\""_s.arg(device)
            .arg(serial);
    };
    // A successful open is one call: the modules are not counted first.
    QTest::newRow("first by default") << QStringList{u"--modules=2"_s} << QStringList{opened(0)}
                                      << open << QStringList{open, closed};
    QTest::newRow("second") << QStringList{u"--modules"_s, u"2"_s, u"--device"_s, u"1"_s}
                            << QStringList{opened(1)} << open << QStringList{closed, open};
    QTest::newRow("third of three")
        << QStringList{u"--modules=3"_s, u"--device=2"_s} << QStringList{opened(2)} << open
        << QStringList{closed, closed, open};
    // Two modules are numbered 0 and 1, so 2 is the first number too many. The open fails first;
    // the count is asked afterwards, to explain the failure.
    QTest::newRow("beyond the list")
        << QStringList{u"--modules=2"_s, u"--device=2"_s}
        << QStringList{notFound(2), counted(2),
                       u"orvant-panel: there is no module 2 to open (--device counts from 0): 2 "
                       "modules are attached, numbered 0 to 1."_s}
        << closed << QStringList{closed, closed};
    // The largest device number the parser accepts arrives at the driver unchanged. With one
    // module the message uses the singular and gives no range.
    QTest::newRow("far beyond the list")
        << QStringList{u"--modules=1"_s, u"--device=2147483647"_s}
        << QStringList{notFound(2147483647), counted(1),
                       u"orvant-panel: there is no module 2147483647 to open (--device counts "
                       "from 0): 1 module is attached."_s}
        << closed << QStringList{closed};
    // Even device 0 does not exist without modules, and the view has no module panels, so the last
    // column is an empty list.
    QTest::newRow("no module")
        << QStringList{u"--modules=0"_s, u"--device=0"_s}
        << QStringList{notFound(0), counted(0),
                       u"orvant-panel: there is no module 0 to open (--device counts from 0): no "
                       "module is attached."_s}
        << closed << QStringList{};
    // A serial number is looked up first: count, read the number of each module, then open by
    // index. The third is read although the second already matches, since a second match must be
    // noticed, see sameSerialTwice().
    QTest::newRow("serial number of the second")
        << QStringList{u"--modules=3"_s, u"--serial=SIM00002"_s}
        << QStringList{counted(3), serialOf(0, u"SIM00001"_s), serialOf(1, u"SIM00002"_s),
                       serialOf(2, u"SIM00003"_s), opened(1)}
        << open << QStringList{closed, open, closed};
    // The comparison is case-sensitive: sim00002 does not match SIM00002. No FT_Open follows, and
    // the message lists the serial numbers that could have been given.
    QTest::newRow("serial number of none")
        << QStringList{u"--modules=2"_s, u"--serial"_s, u"sim00002"_s}
        << QStringList{counted(2), serialOf(0, u"SIM00001"_s), serialOf(1, u"SIM00002"_s),
                       u"orvant-panel: there is no module with the serial number 'sim00002' to "
                       "open: 2 modules are attached, with the serial numbers SIM00001, "
                       "SIM00002."_s}
        << closed << QStringList{closed, closed};
    // With a count of zero there is no serial number to read, so the message follows the count
    // directly.
    QTest::newRow("serial number without a module")
        << QStringList{u"--modules=0"_s, u"--serial=SIM00001"_s}
        << QStringList{counted(0),
                       u"orvant-panel: there is no module with the serial number 'SIM00001' to "
                       "open: no module is attached."_s}
        << closed << QStringList{};
}

void tst_CommandLine::deviceChoosesModule() {
    // "öffnen" opens the module that --device or --serial names, as the trace and the view
    // show, or says why there is none.
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    QFETCH(QString, state);
    QFETCH(QStringList, modules);
    // The common options come first and the row adds its own. If the start fails, the error text
    // is in seen.trace and shows in the first comparison.
    const OpenSeen seen =
        openWith(QStringList{u"--driver"_s, u"simulated"_s, u"--trace"_s} + arguments);
    QCOMPARE(seen.trace, lines);
    QCOMPARE(seen.state, state);
    // Taken from the virtual modules themselves, so it proves which module was opened, not just
    // that one was.
    QCOMPARE(seen.moduleStates, modules);
}

void tst_CommandLine::sameSerialTwice() {
    // Two modules that give the same serial number (an unprogrammed chip gives its maker's):
    // neither is opened, and the user learns how to choose one.
    PanelOptions options;
    options.driver = findBackend(u"simulated");
    options.modules = 3;
    options.serial = u"LAB"_s;
    PanelStartup panel(options);
    QVERIFY(panel.isValid());
    // Modules 0 and 2 get the same number and module 1 keeps its own, so the message must name
    // exactly 0 and 2. This has to happen before the click, when the numbers are looked up.
    for (const int index : {0, 2})
        panel.simulatedDriver()->setIdentity(index, {u"LAB"_s, u"Rig"_s, {}});
    TFRM_Main &form = *panel.window();
    showWindow(form);
    const QStringList lines = stderrLinesOf([&] { click(form.but_open); });
    // The trace option is off, so the message is the sole line expected on stderr.
    QCOMPARE(lines, QStringList{u"orvant-panel: 2 modules have the serial number 'LAB' (numbers 0, "
                                "2): choose one with --device instead."_s});
    QCOMPARE(form.ED_state->text(), u"geschlossen"_s);
    // The state field alone would not show a module that was opened and left open, so the
    // simulated modules are asked directly.
    for (int index = 0; index < 3; ++index)
        QVERIFY(!panel.simulatedDriver()->module(index).open);
}

void tst_CommandLine::serialOption_data() {
    QTest::addColumn<QStringList>("arguments");
    // Empty: taken, with this serial number.
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("error");
    QTest::newRow("serial number")
        << QStringList{u"--serial"_s, u"A50285BI"_s} << u"A50285BI"_s << QString();
    QTest::newRow("with spaces and non-ASCII")
        << QStringList{u"--serial=Prüfplatz 2"_s} << u"Prüfplatz 2"_s << QString();
    // A repeated option is no error; the later value replaces the earlier one.
    QTest::newRow("the last one given")
        << QStringList{u"--serial=A"_s, u"--serial=B"_s} << u"B"_s << QString();
    // The longest serial number accepted; the next length up is refused below.
    QTest::newRow("63 bytes") << QStringList{u"--serial="_s + repeated('x', 63)}
                              << repeated('x', 63) << QString();
    // End of the message shared by the rows that refuse a value.
    const QString wanted = u"give the module's serial number, 1 to 63 bytes."_s;
    QTest::newRow("empty") << QStringList{u"--serial="_s} << QString()
                           << u"Bad value '' for --serial: "_s + wanted;
    // 64 characters are also above the 60 an error quotes, so the expected text goes through
    // shownValue() and is cut there.
    QTest::newRow("64 bytes") << QStringList{u"--serial="_s + repeated('x', 64)} << QString()
                              << u"Bad value '%1' for --serial: "_s.arg(
                                     shownValue(repeated('x', 64))) +
                                     wanted;
    // The limit counts UTF-8 bytes, not characters: 32 times "ü" at two bytes each is 64. With 32
    // characters the value is short enough to be quoted whole.
    QTest::newRow("32 umlauts are 64 bytes")
        << QStringList{u"--serial="_s + QString(32, u'ü')} << QString()
        << u"Bad value '%1' for --serial: "_s.arg(QString(32, u'ü')) + wanted;
    // Both values are valid on their own; giving the two together is what is refused.
    QTest::newRow("with --device")
        << QStringList{u"--device=1"_s, u"--serial=A"_s} << QString()
        << u"--serial and --device both choose the module: give one of them."_s;
    QTest::newRow("without a value")
        << QStringList{u"--serial"_s} << QString() << u"Missing value after '--serial'."_s;
}

void tst_CommandLine::serialOption() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, serial);
    QFETCH(QString, error);
    // The driver is fixed to the simulated one, so the rows are about the serial number alone.
    const CommandLine line =
        parseCommandLine(QStringList{u"orvant-panel"_s, u"--driver=simulated"_s} + arguments);
    if (error.isEmpty()) {
        QCOMPARE(line.action, CommandLine::Action::Run);
        QCOMPARE(line.options.serial, serial);
        // Device keeps its default next to a serial number, as the two exclude each other.
        QCOMPARE(line.options.device, 0);
    } else {
        QCOMPARE(line.action, CommandLine::Action::Fail);
        QCOMPARE(line.text, error);
    }
}

// Supplies main() with an application object and runs the class. The include after it is needed
// because the Q_OBJECT class is declared in a source file, so its generated code must be compiled
// here.
QTEST_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
