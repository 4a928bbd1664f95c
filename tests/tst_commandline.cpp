// The command line: choosing the driver, the trace, and errors before any window opens.

#include "testsupport.h"

#include "app/commandline.h"
#include "app/driverfactory.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

Q_DECLARE_METATYPE(CommandLine::Action)
Q_DECLARE_METATYPE(DriverKind)

namespace {

// Lines written to stderr (the real file descriptor) while action runs.
QStringList stderrLinesOf(const std::function<void()> &action) {
    QTemporaryFile capture;
    if (!capture.open())
        return {u"<no temporary file>"_qs};
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    action();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    capture.seek(0);
    return QString::fromLocal8Bit(capture.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun runProgram(const QStringList &arguments) {
    QProcess process;
    process.start(qEnvironmentVariable("ORVANT_PANEL_BINARY"), arguments);
    ProgramRun run;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        run.err = u"<did not end>"_qs;
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err += QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

class tst_CommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void parse_data();
    void parse();
    void programRejectsBeforeWindow_data();
    void programRejectsBeforeWindow();
    void programHelpAndVersion();
    void traceReportsEachOperation();
    void simulatedModules();
};

void tst_CommandLine::initTestCase() {
    setUpTestApplication();
    if (qEnvironmentVariableIsEmpty("ORVANT_PANEL_BINARY"))
        QSKIP("ORVANT_PANEL_BINARY is not set: run through ctest");
}

void tst_CommandLine::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<DriverKind>("driver");
    QTest::addColumn<int>("modules");
    QTest::addColumn<bool>("trace");
    QTest::addColumn<QString>("message");

    using A = CommandLine::Action;
    const DriverKind fallback = defaultDriverKind();
    QTest::newRow("nothing") << QStringList{} << A::Run << fallback << 1 << false << QString();
    QTest::newRow("simulated") << QStringList{u"--driver"_qs, u"simulated"_qs} << A::Run
                               << DriverKind::Simulated << 1 << false << QString();
    QTest::newRow("simulated with modules and trace")
        << QStringList{u"--driver=simulated"_qs, u"--modules"_qs, u"3"_qs, u"--trace"_qs} << A::Run
        << DriverKind::Simulated << 3 << true << QString();
    QTest::newRow("no module") << QStringList{u"--driver"_qs, u"simulated"_qs, u"--modules=0"_qs}
                               << A::Run << DriverKind::Simulated << 0 << false << QString();
    QTest::newRow("libftdi") << QStringList{u"--driver"_qs, u"libftdi"_qs} << A::Run
                             << DriverKind::Libftdi << 1 << false << QString();
    QTest::newRow("d2xx traced") << QStringList{u"--trace"_qs, u"--driver"_qs, u"d2xx"_qs} << A::Run
                                 << DriverKind::D2xx << 1 << true << QString();
    QTest::newRow("Qt's own options pass")
        << QStringList{u"-platform"_qs, u"offscreen"_qs, u"-style"_qs,
                       u"fusion"_qs,    u"--driver"_qs,  u"simulated"_qs}
        << A::Run << DriverKind::Simulated << 1 << false << QString();
    QTest::newRow("help") << QStringList{u"--help"_qs} << A::ShowHelp << fallback << 1 << false
                          << u"--driver <name>"_qs;
    QTest::newRow("version") << QStringList{u"--version"_qs} << A::ShowVersion << fallback << 1
                             << false << u"orvant-panel 0.1.0"_qs;
    QTest::newRow("unknown option") << QStringList{u"--fast"_qs} << A::Fail << fallback << 1
                                    << false << u"Unknown option 'fast'."_qs;
    QTest::newRow("unknown driver") << QStringList{u"--driver"_qs, u"serial"_qs} << A::Fail
                                    << fallback << 1 << false << u"Unknown driver 'serial'"_qs;
    QTest::newRow("driver without name") << QStringList{u"--driver"_qs} << A::Fail << fallback << 1
                                         << false << u"Missing value after '--driver'."_qs;
    QTest::newRow("modules not a number")
        << QStringList{u"--driver"_qs, u"simulated"_qs, u"--modules"_qs, u"two"_qs} << A::Fail
        << fallback << 1 << false << u"Bad value 'two' for --modules"_qs;
    QTest::newRow("modules negative")
        << QStringList{u"--driver"_qs, u"simulated"_qs, u"--modules=-1"_qs} << A::Fail << fallback
        << 1 << false << u"Bad value '-1' for --modules"_qs;
    QTest::newRow("modules too many")
        << QStringList{u"--driver"_qs, u"simulated"_qs, u"--modules=17"_qs} << A::Fail << fallback
        << 1 << false << u"Bad value '17' for --modules"_qs;
    QTest::newRow("modules for real hardware")
        << QStringList{u"--driver"_qs, u"libftdi"_qs, u"--modules=2"_qs} << A::Fail << fallback << 1
        << false << u"--modules applies to --driver simulated only."_qs;
    QTest::newRow("positional") << QStringList{u"module.txt"_qs} << A::Fail << fallback << 1
                                << false << u"Unexpected argument 'module.txt'."_qs;
}

void tst_CommandLine::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(DriverKind, driver);
    QFETCH(int, modules);
    QFETCH(bool, trace);
    QFETCH(QString, message);

    const CommandLine result = parseCommandLine(QStringList{u"orvant-panel"_qs} + arguments);
    QCOMPARE(result.action, action);
    QVERIFY2(result.text.contains(message), qPrintable(result.text));
    if (action == CommandLine::Action::Run) {
        QCOMPARE(result.options.driver, driver);
        QCOMPARE(result.options.modules, modules);
        QCOMPARE(result.options.trace, trace);
    }
}

void tst_CommandLine::programRejectsBeforeWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option")
        << QStringList{u"--fast"_qs} << u"orvant-panel: Unknown option 'fast'."_qs;
    QTest::newRow("bad modules") << QStringList{u"--driver=simulated"_qs, u"--modules=x"_qs}
                                 << u"orvant-panel: Bad value 'x' for --modules"_qs;
    QTest::newRow("unknown driver")
        << QStringList{u"--driver=usb"_qs} << u"orvant-panel: Unknown driver 'usb'"_qs;
}

void tst_CommandLine::programRejectsBeforeWindow() {
    // Without a display and without the offscreen platform: an error that is found before the
    // application object exists needs neither.
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"QT_QPA_PLATFORM"_qs);
    environment.remove(u"DISPLAY"_qs);
    environment.remove(u"WAYLAND_DISPLAY"_qs);
    probe.setProcessEnvironment(environment);
    probe.start(qEnvironmentVariable("ORVANT_PANEL_BINARY"), arguments);
    QVERIFY(probe.waitForFinished(20000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(probe.readAllStandardError());
    QVERIFY2(err.startsWith(message), qPrintable(err));
    QVERIFY2(err.contains(u"--help"_qs), qPrintable(err));
    QVERIFY(probe.readAllStandardOutput().isEmpty());
}

void tst_CommandLine::programHelpAndVersion() {
    const ProgramRun help = runProgram({u"--help"_qs});
    QCOMPARE(help.exitCode, 0);
    for (const QString &word : {u"--driver <name>"_qs, u"simulated"_qs, u"libftdi"_qs, u"d2xx"_qs,
                                u"--modules <N>"_qs, u"--trace"_qs, u"--version"_qs})
        QVERIFY2(help.out.contains(word), qPrintable(word));
    QVERIFY2(help.out.startsWith(u"Usage: orvant-panel [options]"_qs), qPrintable(help.out));
    QVERIFY(!help.out.contains(u"platformtheme"_qs));

    const ProgramRun version = runProgram({u"--version"_qs});
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.out.trimmed(), u"orvant-panel " ORVANT_PANEL_VERSION ""_qs);
}

void tst_CommandLine::traceReportsEachOperation() {
    // The driver the factory builds for --trace reports each of the four operations.
    PanelOptions options;
    options.driver = DriverKind::Simulated;
    options.trace = true;
    QString error;
    const DriverSelection selection = makeDriver(options, &error);
    QVERIFY2(selection.backend, qPrintable(error));
    QVERIFY(selection.simulated);
    TFRM_Main form(selection.driver());
    showWindow(form);
    const QStringList lines = stderrLinesOf([&] {
        click(form.but_search);
        click(form.but_open);
        chooseFromList(form.CB_Baud, u"9600"_qs);
        click(form.BUT_discon);
    });
    QCOMPARE(lines, QStringList({u"FT_ListDevices(arg2=null, flags=0x80000000) -> 0, count=1"_qs,
                                 u"FT_Open(device=0) -> 0, handle=0x1"_qs,
                                 u"FT_SetBaudRate(handle=0x1, baud=9600) -> 0"_qs,
                                 u"FT_Close(handle=0x1) -> 0"_qs}));
    QCOMPARE(form.PAN_Baud->caption(), u"9600"_qs);
    QCOMPARE(selection.simulated->calls().size(), std::size_t(4));
}

void tst_CommandLine::simulatedModules() {
    PanelOptions options;
    options.driver = DriverKind::Simulated;
    options.modules = 3;
    QString error;
    const DriverSelection selection = makeDriver(options, &error);
    QVERIFY(selection.backend);
    QVERIFY(!selection.tracing);
    QCOMPARE(&selection.driver(), selection.backend.get());
    TFRM_Main form(selection.driver());
    showWindow(form);
    QVERIFY(stderrLinesOf([&] { click(form.but_search); }).isEmpty());
    QCOMPARE(form.ED_count->text(), u"3"_qs);
}

QTEST_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
