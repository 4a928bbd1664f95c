// SPDX-License-Identifier: MIT
// orvant-io on the simulated driver: its command line and its errors, the lines a command
// changes and those it keeps from one run to the next, the module it chooses, and how it
// refuses a module it cannot open. The program itself, run as a script runs it, for the
// errors of its command line.

#include "iorequest.h"
#include "iorun.h"
#include "linerecords.h"
#include "toolrun.h"

#include "driver/drivercall.h"
#include "driver/simulated/simulateddriver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace Qt::StringLiterals;

// Lets the command be a column type in commandLineRequests_data and be fetched back by QFETCH.
Q_DECLARE_METATYPE(IoRequest::Command)

namespace {

// The second line that the program prints on stderr after an error of its command line. The
// parser's own text does not contain it, so commandLineErrors compares without it.
const QString Hint = u"Try 'orvant-io --help'."_s;

// One run of orvant-io on a driver that outlives it, as a module outlives the program.
struct Outcome {
    // Stays at -1 until the run has returned its status.
    int exitCode = -1;
    QString out;
    QStringList err;
};

// Arguments that do not parse give a warning with the parser's error, and the request is returned
// all the same. A mistyped test therefore shows the reason in its log before its own comparisons
// fail.
IoRequest request(const QStringList &arguments) {
    // The parser expects the program's name as the first argument, as a process receives it.
    const IoCommandLine line = parseIoCommandLine(QStringList{u"orvant-io"_s} + arguments);
    if (line.action != IoCommandLine::Action::Run)
        qWarning("not a command line that runs: %s", qPrintable(line.text));
    return line.request;
}

// Each call builds a new IoRun, so two calls share only what the caller passes to both: the
// driver, which holds the module's latch and directions, and the folder of records. That is how
// the tests imitate separate runs of the program on one module.
Outcome runOn(Driver &driver, const QStringList &arguments, const QString &records) {
    Outcome outcome;
    QTextStream out(&outcome.out);
    // Error lines are collected one by one, without a line feed. An empty folder name gives the
    // run no record store at all, which is different from a folder that holds no record yet.
    IoRun run(
        driver, out, [&outcome](const QString &line) { outcome.err.append(line); },
        records.isEmpty() ? std::nullopt : std::optional<LineRecords>(LineRecords(records)));
    outcome.exitCode = run.run(request(arguments));
    // The stream is destroyed only after the return statement, so its text has to be in
    // outcome.out before that.
    out.flush();
    return outcome;
}

// D7 stands leftmost and D0 rightmost: 0x28, which is D5 and D3, gives "00101000".
QString bits(std::uint8_t value) {
    return levelBits(value);
}

} // namespace

// The tests work at three depths. Those of the command line call parseIoCommandLine alone, those
// named program... start the built executable, and the rest go through runOn with a simulated
// driver and a folder of records that init makes afresh.
class tst_OrvantIo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no record from one row
    // can reach the next.
    void init();
    void commandLineErrors_data();
    void commandLineErrors();
    void commandLineRequests_data();
    void commandLineRequests();
    void programRefusesBadInput_data();
    void programRefusesBadInput();
    void programHelp();
    void linesNotNamedKept_data();
    void linesNotNamedKept();
    void changeTakesNoLineThroughTheOtherLevel();
    void recordContradictedByThePins();
    void readChangesNothing();
    void moduleChosen_data();
    void moduleChosen();
    void openRefused_data();
    void openRefused();
    void moduleFailsHalfWay();
    void json();
    void recordFolderNotPrivate();

private:
    // Valid only once init has made the folder.
    QString records() const { return m_records->path(); }

    // Held by pointer so that init can replace it. The folder of the previous row is deleted with
    // its object.
    std::unique_ptr<QTemporaryDir> m_records;
};

void tst_OrvantIo::init() {
    m_records = std::make_unique<QTemporaryDir>();
    QVERIFY(m_records->isValid());
}

// The arguments leave out the program's name, and the error is the whole text, without the
// "orvant-io: " that the program puts before it.
void tst_OrvantIo::commandLineErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("no command") << QStringList{} << u"No command: give list, read, set or write."_s;
    QTest::newRow("unknown command")
        << QStringList{u"toggle"_s, u"D3"_s}
        << u"Unknown command 'toggle': choose list, read, set or write."_s;
    QTest::newRow("unknown option")
        << QStringList{u"--fast"_s, u"read"_s} << u"Unknown option 'fast'."_s;
    QTest::newRow("set without lines")
        << QStringList{u"set"_s} << u"set needs at least one line, as D3=1."_s;
    const QString wanted = u": give a line D0 to D7 with =1, =0 or =in, as D3=1."_s;
    QTest::newRow("line D8") << QStringList{u"set"_s, u"D8=1"_s}
                             << u"Bad value 'D8=1' for set"_s + wanted;
    QTest::newRow("level 2") << QStringList{u"set"_s, u"D3=2"_s}
                             << u"Bad value 'D3=2' for set"_s + wanted;
    QTest::newRow("no level") << QStringList{u"set"_s, u"D3"_s}
                              << u"Bad value 'D3' for set"_s + wanted;
    // One bad argument refuses the whole command, even though D1=1 before it is good.
    QTest::newRow("good line, then a bad one") << QStringList{u"set"_s, u"D1=1"_s, u"D3=high"_s}
                                               << u"Bad value 'D3=high' for set"_s + wanted;
    // The escape character must come back as the four visible characters \x1b, so that quoting a
    // bad value cannot send a control sequence to the terminal.
    QTest::newRow("control character quoted")
        << QStringList{u"set"_s, u"D3=\x1b[2J"_s} << u"Bad value 'D3=\\x1b[2J' for set"_s + wanted;
    // The line's name is compared without regard to case, so d3=0 clashes with D3=1. Neither the
    // first nor the last one wins.
    QTest::newRow("line twice") << QStringList{u"set"_s, u"D3=1"_s, u"d3=0"_s}
                                << u"D3 is named twice."_s;
    const QString byte = u": give a byte from 0 to 255, as 0xA5, 165 or 0b10100101."_s;
    // 0x100 is 256, the first value that no longer fits the eight lines.
    QTest::newRow("byte too big") << QStringList{u"write"_s, u"0x100"_s}
                                  << u"Bad value '0x100' for write"_s + byte;
    // Hex digits count as a number only after 0x.
    QTest::newRow("byte not a number")
        << QStringList{u"write"_s, u"A5"_s} << u"Bad value 'A5' for write"_s + byte;
    // The leading dash makes this an option before write looks at its argument, hence an error
    // that names option '1' and not a bad byte.
    QTest::newRow("negative byte") << QStringList{u"write"_s, u"-1"_s} << u"Unknown option '1'."_s;
    QTest::newRow("write without byte")
        << QStringList{u"write"_s} << u"write needs the byte for D7 to D0, as 0xA5."_s;
    QTest::newRow("write two bytes")
        << QStringList{u"write"_s, u"1"_s, u"2"_s} << u"Unexpected argument '2'."_s;
    QTest::newRow("read a bad line") << QStringList{u"read"_s, u"D9"_s}
                                     << u"Bad value 'D9' for read: give a line D0 to D7, as D3."_s;
    QTest::newRow("list with an argument")
        << QStringList{u"list"_s, u"all"_s} << u"Unexpected argument 'all'."_s;
    // A choice of module has no meaning for list, and it is refused where it could have been
    // ignored without a word.
    QTest::newRow("list with a choice")
        << QStringList{u"--device"_s, u"1"_s, u"list"_s}
        << u"list shows every module: it takes no --device, --serial or --usb-path."_s;
    QTest::newRow("two choices")
        << QStringList{u"--device"_s, u"0"_s, u"--serial"_s, u"A1"_s, u"read"_s}
        << u"Choose the module one way: --device, --serial or --usb-path."_s;
    QTest::newRow("device not a number")
        << QStringList{u"--device"_s, u"two"_s, u"read"_s}
        << u"Bad value 'two' for --device: give a module number, 0 for the first."_s;
    // The form with an equals sign passes an empty value, which is refused at once and not
    // searched for as a serial number.
    QTest::newRow("empty serial")
        << QStringList{u"--serial="_s, u"read"_s}
        << u"Bad value '' for --serial: give a serial number as list shows it."_s;
    QTest::newRow("usb path without a port")
        << QStringList{u"--usb-path"_s, u"1"_s, u"read"_s}
        << u"Bad value '1' for --usb-path: give a bus and port path as list shows it, as 1-1.2."_s;
    QTest::newRow("unknown driver")
        << QStringList{u"--driver"_s, u"ftd2xx"_s, u"read"_s}
        << u"Unknown driver 'ftd2xx': choose simulated, libftdi or d2xx."_s;
    QTest::newRow("modules without the simulated driver")
        << QStringList{u"--driver"_s, u"d2xx"_s, u"--modules"_s, u"2"_s, u"read"_s}
        << u"--modules applies to --driver simulated only."_s;
    // 17 is one above the greatest number accepted.
    QTest::newRow("too many modules")
        << QStringList{u"--driver"_s, u"simulated"_s, u"--modules"_s, u"17"_s, u"read"_s}
        << u"Bad value '17' for --modules: give a number from 0 to 16."_s;
}

// Fail means that the parser gives up before there is a request to run, so these rows need no
// driver.
void tst_OrvantIo::commandLineErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const IoCommandLine line = parseIoCommandLine(QStringList{u"orvant-io"_s} + arguments);
    QCOMPARE(line.action, IoCommandLine::Action::Fail);
    QCOMPARE(line.text, error);
}

void tst_OrvantIo::commandLineRequests_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<IoRequest::Command>("command");
    // outputs, levels, inputs of the change, as D7 ... D0
    QTest::addColumn<QString>("change");
    // D3 and D5 are both to be outputs, so both bits stand in the first mask (0x28). Only D3 is to
    // be 1, so the second mask is 0x08. A line asked for 0 thus differs from a line not named,
    // which has no bit in any of the three masks.
    QTest::newRow("set two lines") << QStringList{u"set"_s, u"D3=1"_s, u"D5=0"_s}
                                   << IoRequest::Command::Set << u"00101000 00001000 00000000"_s;
    // D0=in sets a bit in the inputs mask alone, while D7=1 sets one in both outputs and levels.
    QTest::newRow("set an input, lower case")
        << QStringList{u"set"_s, u"d0=in"_s, u"D7=1"_s} << IoRequest::Command::Set
        << u"10000000 10000000 00000001"_s;
    // write names all eight lines, so the outputs mask is full whatever the byte is, and the byte
    // itself becomes the levels.
    QTest::newRow("write hex") << QStringList{u"write"_s, u"0xA5"_s} << IoRequest::Command::Write
                               << u"11111111 10100101 00000000"_s;
    // Missing leading digits are zeros: 0b101 is 5, and D7 to D3 are driven at 0, not left alone.
    QTest::newRow("write binary") << QStringList{u"write"_s, u"0b101"_s}
                                  << IoRequest::Command::Write << u"11111111 00000101 00000000"_s;
    QTest::newRow("write decimal") << QStringList{u"write"_s, u"255"_s} << IoRequest::Command::Write
                                   << u"11111111 11111111 00000000"_s;
    // Three empty masks: a read asks for no change.
    QTest::newRow("read") << QStringList{u"read"_s} << IoRequest::Command::Read
                          << u"00000000 00000000 00000000"_s;
}

void tst_OrvantIo::commandLineRequests() {
    QFETCH(QStringList, arguments);
    QFETCH(IoRequest::Command, command);
    QFETCH(QString, change);
    const IoCommandLine line = parseIoCommandLine(QStringList{u"orvant-io"_s} + arguments);
    QCOMPARE(line.action, IoCommandLine::Action::Run);
    QCOMPARE(line.request.command, command);
    const LineChange &asked = line.request.change;
    // The three masks are joined into one text, so a failure shows them all together.
    QCOMPARE(bits(asked.outputs) + u' ' + bits(asked.levels) + u' ' + bits(asked.inputs), change);
}

void tst_OrvantIo::programRefusesBadInput_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    // D3=1 is good and comes before the bad D9=0, so a program that acted on its arguments one at
    // a time would leave a traced call here.
    QTest::newRow("bad line") << QStringList{u"--driver"_s, u"simulated"_s, u"--trace"_s,
                                             u"set"_s,      u"D3=1"_s,      u"D9=0"_s}
                              << u"orvant-io: Bad value 'D9=0' for set: give a line D0 to D7 "
                                 "with =1, =0 or =in, as D3=1."_s;
    QTest::newRow("bad byte") << QStringList{u"--driver"_s, u"simulated"_s, u"--trace"_s,
                                             u"write"_s, u"256"_s}
                              << u"orvant-io: Bad value '256' for write: give a byte from 0 to "
                                 "255, as 0xA5, 165 or 0b10100101."_s;
    QTest::newRow("no command") << QStringList{u"--trace"_s}
                                << u"orvant-io: No command: give list, read, set or write."_s;
}

void tst_OrvantIo::programRefusesBadInput() {
    // One line and the hint, exit status 2, and no driver call at all: with --trace every call
    // would be a line of its own.
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    // This goes through the built executable and not through runOn, because the prefix, the hint
    // and exit status 2 are added outside the parser.
    ToolRun run = runTool(QString::fromUtf8(ORVANT_IO), arguments, 30000);
    // Windows ends the console's lines in CR LF.
    run.out.remove(u'\r');
    run.err.remove(u'\r');
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    // Comparing all of stderr is what proves that no trace line was written.
    QCOMPARE(run.err, error + u'\n' + Hint + u'\n');
}

// Help that was asked for is no error: it goes to stdout with status 0.
void tst_OrvantIo::programHelp() {
    const ToolRun run = runTool(QString::fromUtf8(ORVANT_IO), {u"--help"_s}, 30000);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(u"Usage: orvant-io [options] command [argument...]"_s),
             qPrintable(run.out));
    // Only a few key words are looked for, so the help can be reworded without a change here.
    for (const QString &word : {u"--serial"_s, u"--usb-path"_s, u"--json"_s, u"Exit status"_s})
        QVERIFY2(run.out.contains(word), qPrintable(run.out));
}

void tst_OrvantIo::linesNotNamedKept_data() {
    // Runs one after another on the same module; the directions and levels it ends with.
    QTest::addColumn<QList<QStringList>>("runs");
    QTest::addColumn<QString>("outputs");
    QTest::addColumn<QString>("latch");
    // The first run leaves outputs 00101000 and latch 00001000. The second adds D6 to both, which
    // gives 01101000 and 01001000, with D3 still at 1 and D5 still an output at 0.
    QTest::newRow("one line, then another")
        << QList<QStringList>{{u"set"_s, u"D3=1"_s, u"D5=0"_s}, {u"set"_s, u"D6=1"_s}}
        << u"01101000"_s << u"01001000"_s;
    // A line named again takes its new level: D3 stays an output but its latch bit goes to 0,
    // while D0 is added at 1.
    QTest::newRow("a line set again")
        << QList<QStringList>{{u"set"_s, u"D3=1"_s}, {u"set"_s, u"D3=0"_s, u"D0=1"_s}}
        << u"00001001"_s << u"00000001"_s;
    // Making D2 an input clears its direction bit, 0xFF to 0xFB. Its latch bit stays at 1, which
    // no longer matters to the pin while the line is an input.
    QTest::newRow("an output made an input")
        << QList<QStringList>{{u"write"_s, u"0xFF"_s}, {u"set"_s, u"D2=in"_s}} << u"11111011"_s
        << u"11111111"_s;
    // 0xA5 with D1 added is 0xA7, and the other seven lines keep the levels that write gave them.
    QTest::newRow("write, then one line")
        << QList<QStringList>{{u"write"_s, u"0xA5"_s}, {u"set"_s, u"D1=1"_s}} << u"11111111"_s
        << u"10100111"_s;
}

void tst_OrvantIo::linesNotNamedKept() {
    QFETCH(QList<QStringList>, runs);
    QFETCH(QString, outputs);
    QFETCH(QString, latch);
    SimulatedDriver driver;
    for (const QStringList &arguments : runs) {
        // The same driver and the same folder serve all runs of a row, so each run finds both the
        // module and the record that the one before it left.
        const Outcome outcome = runOn(driver, arguments, records());
        QVERIFY2(outcome.exitCode == IoRun::Done, qPrintable(outcome.err.join(u'\n')));
        // Each run has to close the module itself, as the next one opens it again.
        QVERIFY(!driver.module(0).open);
    }
    QCOMPARE(bits(driver.module(0).directionMask), outputs);
    QCOMPARE(bits(driver.module(0).outputLatch), latch);
    // The module stays in bit-bang mode after the close, so its lines remain driven once the
    // program has ended.
    QCOMPARE(driver.module(0).bitMode, FT_BITMODE_ASYNC_BITBANG);
}

void tst_OrvantIo::changeTakesNoLineThroughTheOtherLevel() {
    // D3 an output at 1 already; D5 becomes one at 1. The latch takes D5's level while D5 is
    // still an input, and D3 is driven throughout.
    SimulatedDriver driver;
    QCOMPARE(runOn(driver, {u"set"_s, u"D3=1"_s}, records()).exitCode, IoRun::Done);
    // Drops the calls of the first run, so that only those of the second are compared below.
    driver.clearCalls();
    QCOMPARE(runOn(driver, {u"set"_s, u"D5=1"_s}, records()).exitCode, IoRun::Done);
    QStringList calls;
    // Only these two calls can move a line, so the test does not depend on how often the run reads
    // the pins or looks for modules.
    for (const DriverCall &call : driver.calls())
        if (call.function == DriverFunction::SetBitMode || call.function == DriverFunction::Write)
            calls.append(formatDriverCall(call));
    // The first call keeps mask 0x08, so D3 stays driven. The write then puts 0x28 into the latch,
    // and only after it does mask 0x28 turn D5 into an output. With the wider mask before the
    // write, D5 would first be driven at the 0 still in the latch.
    QCOMPARE(calls,
             (QStringList{u"FT_SetBitMode(handle=0x2, mask=0x08, mode=1) -> 0 FT_OK"_s,
                          u"FT_Write(handle=0x2, data=[28], length=1) -> 0 FT_OK, written=1"_s,
                          u"FT_SetBitMode(handle=0x2, mask=0x28, mode=1) -> 0 FT_OK"_s}));
}

void tst_OrvantIo::recordContradictedByThePins() {
    // The module was unplugged after the first run: D5, left an output at 0, reads 1 through
    // its pull-up. The second run does not drive it again.
    SimulatedDriver driver;
    QCOMPARE(runOn(driver, {u"set"_s, u"D5=0"_s, u"D3=1"_s}, records()).exitCode, IoRun::Done);
    // Replugging resets the module, but the record in the folder still says that D5 is an output
    // at 0 and D3 one at 1.
    driver.unplug(0);
    driver.replug(0);
    const Outcome outcome = runOn(driver, {u"set"_s, u"D6=1"_s}, records());
    QCOMPARE(outcome.exitCode, IoRun::Done);
    // Only D6 is driven. D3 is not driven again either, although the message names D5 alone: one
    // line that contradicts the record is enough to drop all of it.
    QCOMPARE(bits(driver.module(0).directionMask), u"01000000"_s);
    QCOMPARE(outcome.err.size(), 1);
    QVERIFY2(outcome.err.constFirst().startsWith(
                 u"orvant-io: the pins of D5 do not read as orvant-io left them"_s),
             qPrintable(outcome.err.constFirst()));
}

void tst_OrvantIo::readChangesNothing() {
    SimulatedDriver driver;
    // 0x5A is 01011010, so the levels differ from line to line and a reversed bit order would show
    // in the output.
    QCOMPARE(runOn(driver, {u"write"_s, u"0x5A"_s}, records()).exitCode, IoRun::Done);
    driver.clearCalls();
    const Outcome outcome = runOn(driver, {u"read"_s}, records());
    QCOMPARE(outcome.exitCode, IoRun::Done);
    QCOMPARE(outcome.out, u"0x5A  D7=0 D6=1 D5=0 D4=1 D3=1 D2=0 D1=1 D0=0\n"_s);
    // Reading must not even repeat the present mode or byte, so neither call may appear at all.
    for (const DriverCall &call : driver.calls())
        QVERIFY2(call.function != DriverFunction::SetBitMode &&
                     call.function != DriverFunction::Write,
                 qPrintable(formatDriverCall(call)));
    // The levels come out from the highest line to the lowest, not in the order asked: D6=1, D4=1
    // and D0=0 give "1 1 0".
    const Outcome named = runOn(driver, {u"read"_s, u"D0"_s, u"D6"_s, u"D4"_s}, records());
    QCOMPARE(named.out, u"1 1 0\n"_s);
}

// opened is the number of the module whose lines may change, or -1 where the run must not touch
// any of them.
void tst_OrvantIo::moduleChosen_data() {
    QTest::addColumn<int>("modules");
    QTest::addColumn<QStringList>("choice");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("opened");
    QTest::addColumn<QString>("error");
    QTest::newRow("the only one") << 1 << QStringList{} << int(IoRun::Done) << 0 << QString();
    // With more than one module attached the run refuses to pick one, since driving lines on the
    // wrong module could disturb what is wired to it.
    QTest::newRow("two, none chosen")
        << 2 << QStringList{} << int(IoRun::NoModule) << -1
        << u"orvant-io: 2 modules are attached: choose one with --device, --serial or "
           "--usb-path (orvant-io list shows them)."_s;
    QTest::newRow("the second") << 2 << QStringList{u"--device"_s, u"1"_s} << int(IoRun::Done) << 1
                                << QString();
    // Numbers start at 0, so 2 is one past the last of two modules.
    QTest::newRow("beyond the count")
        << 2 << QStringList{u"--device"_s, u"2"_s} << int(IoRun::NoModule) << -1
        << u"orvant-io: no module 2: 2 found (--device counts from 0)."_s;
    QTest::newRow("none attached")
        << 0 << QStringList{} << int(IoRun::NoModule) << -1
        << u"orvant-io: no module found: no FTDI chip is attached (plug the module in; lsusb "
           "shows it with the vendor id 0403)."_s;
    QTest::newRow("unknown serial")
        << 2 << QStringList{u"--serial"_s, u"NOSUCH"_s} << int(IoRun::NoModule) << -1
        << u"orvant-io: no module with the serial number NOSUCH (orvant-io list shows the "
           "serial numbers)."_s;
}

void tst_OrvantIo::moduleChosen() {
    QFETCH(int, modules);
    QFETCH(QStringList, choice);
    QFETCH(int, exitCode);
    QFETCH(int, opened);
    QFETCH(QString, error);
    SimulatedDriver driver(modules);
    // The choice goes before the command, as options do on a command line.
    const Outcome outcome = runOn(driver, choice + QStringList{u"set"_s, u"D1=1"_s}, records());
    QCOMPARE(outcome.exitCode, exitCode);
    // A successful row still has one line on stderr. The folder is new, so there is no record, and
    // the run tells that the seven lines other than D1 become inputs.
    QCOMPARE(outcome.err, error.isEmpty() ? QStringList{u"orvant-io: no record of this module's "
                                                        "lines: the lines not named (D7 D6 D5 "
                                                        "D4 D3 D2 D0) are made inputs."_s}
                                          : QStringList{error});
    // Every module is looked at, not just the chosen one: 0x02 is D1 as the only output, and with
    // opened at -1 each mask has to be 0x00.
    for (int index = 0; index < modules; ++index)
        QCOMPARE(driver.module(index).directionMask, index == opened ? 0x02 : 0x00);
}

// The status and the reason are what the simulated FT_Open reports. The message depends on both,
// as the last two rows show: without a reason, the status alone decides the text.
void tst_OrvantIo::openRefused_data() {
    QTest::addColumn<FT_STATUS>("status");
    QTest::addColumn<DriverProblem>("problem");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    // The reason's own text is quoted after "cannot open module 0:", and the advice behind the
    // semicolon follows from its kind.
    QTest::newRow("serial port in use")
        << FT_STATUS(FT_DEVICE_NOT_OPENED)
        << DriverProblem{DriverProblemKind::SerialPortInUse,
                         u"the module's serial port /dev/ttyUSB0 is in use by minicom (pid 4711)"_s}
        << int(IoRun::NotOpened)
        << u"orvant-io: cannot open module 0: the module's serial port /dev/ttyUSB0 is in use by "
           "minicom (pid 4711); close it there first, then run orvant-io again."_s;
    QTest::newRow("no permission")
        << FT_STATUS(FT_DEVICE_NOT_OPENED)
        << DriverProblem{DriverProblemKind::NoPermission,
                         u"no permission to open the FTDI module on USB bus 001, device 002"_s}
        << int(IoRun::NotOpened)
        << u"orvant-io: cannot open module 0: no permission to open the FTDI module on USB bus "
           "001, device 002; install the udev rule 60-orvant-panel.rules (see README, \"Real "
           "hardware\") and plug the module in again."_s;
    // The same status as in the two rows above, but without a reason from the driver, so the
    // message falls back to a general explanation.
    QTest::newRow("busy, no reason known")
        << FT_STATUS(FT_DEVICE_NOT_OPENED) << DriverProblem{} << int(IoRun::NotOpened)
        << u"orvant-io: cannot open module 0: the module is busy: another program has opened it "
           "(a panel, or a program on libusb); close that program and run orvant-io again."_s;
    QTest::newRow("setup not answered")
        << FT_STATUS(FT_IO_ERROR) << DriverProblem{} << int(IoRun::NotOpened)
        << u"orvant-io: cannot open module 0: the module did not answer its setup; unplug it "
           "and plug it in again."_s;
}

void tst_OrvantIo::openRefused() {
    QFETCH(FT_STATUS, status);
    QFETCH(DriverProblem, problem);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    SimulatedDriver driver;
    // The fault holds for one call only, so a second try at opening would succeed and the expected
    // exit code would not come.
    driver.injectFault(DriverFunction::Open, status, SimulatedDriver::Persistence::Once, problem);
    const Outcome outcome = runOn(driver, {u"set"_s, u"D3=1"_s}, records());
    QCOMPARE(outcome.exitCode, exitCode);
    // The refusal is the only line: the notice about a missing record must not appear for a module
    // that was not opened.
    QCOMPARE(outcome.err, QStringList{error});
    QCOMPARE(outcome.out, QString());
    // The mode is still that of a freshly plugged module, so the refused run has set nothing on
    // it.
    QCOMPARE(driver.module(0).bitMode, FT_BITMODE_RESET);
}

void tst_OrvantIo::moduleFailsHalfWay() {
    // The write fails: the state of the lines is not known any more, the record goes, and the
    // module is closed all the same.
    SimulatedDriver driver;
    QCOMPARE(runOn(driver, {u"set"_s, u"D3=1"_s}, records()).exitCode, IoRun::Done);
    // LineRecords builds the file name from the serial number, so the test follows a change in how
    // records are named.
    const QString record =
        records() + u'/' + LineRecords::fileName(driver.identity(0).serialNumber, QString());
    // Without this check the last one on the record would also pass if no record had ever been
    // written.
    QVERIFY2(QFile::exists(record), qPrintable(record));
    driver.injectFault(DriverFunction::Write, FT_IO_ERROR);
    const Outcome outcome = runOn(driver, {u"set"_s, u"D4=1"_s}, records());
    // The status differs from NotOpened because here the module did open and may have been changed
    // in part.
    QCOMPARE(outcome.exitCode, IoRun::ModuleFailed);
    QCOMPARE(outcome.err, QStringList{u"orvant-io: setting the lines: the module refused the "
                                      "request or stopped answering."_s});
    QVERIFY(!QFile::exists(record));
    QVERIFY(!driver.module(0).open);
}

void tst_OrvantIo::json() {
    SimulatedDriver driver(2);
    // The second module is chosen, so a run that ignored --device under --json would not go
    // unnoticed as easily as with module 0.
    const Outcome set = runOn(
        driver, {u"--json"_s, u"--device"_s, u"1"_s, u"set"_s, u"D7=0"_s, u"D0=1"_s}, records());
    QCOMPARE(set.exitCode, IoRun::Done);
    const QJsonObject levels = QJsonDocument::fromJson(set.out.toUtf8()).object();
    // D7 is driven at 0 and D0 at 1, and the six lines between them are inputs that read 1 through
    // their pull-ups, which gives 01111111. The outputs mask is 0x81, D7 and D0.
    QCOMPARE(levels.value(u"pins"_s).toString(), u"0x7F"_s);
    QCOMPARE(levels.value(u"outputs"_s).toString(), u"0x81"_s);
    // The default of -1 keeps a missing D7 from passing as level 0.
    QCOMPARE(levels.value(u"lines"_s).toObject().value(u"D7"_s).toInt(-1), 0);
    QCOMPARE(levels.value(u"lines"_s).toObject().size(), 8);

    // The list covers both modules, although the run before it chose one.
    const Outcome list = runOn(driver, {u"--json"_s, u"list"_s}, records());
    QCOMPARE(list.exitCode, IoRun::Done);
    const QJsonArray modules =
        QJsonDocument::fromJson(list.out.toUtf8()).object().value(u"modules"_s).toArray();
    QCOMPARE(modules.size(), 2);
    QCOMPARE(modules.at(1).toObject().value(u"number"_s).toInt(-1), 1);
    QVERIFY(!modules.at(1).toObject().value(u"serial"_s).toString().isEmpty());
}

void tst_OrvantIo::recordFolderNotPrivate() {
    // A folder that others may enter is not taken: the run still works, says so, and leaves
    // nothing there.
#ifndef Q_OS_UNIX
    QSKIP("the folder's owner and mode are checked where files have them (Unix)");
#endif
    // The folder lies inside the temporary one, so it is deleted along with it.
    const QString folder = records() + u"/shared"_s;
    QVERIFY(QDir().mkpath(folder));
    // The owner has full access and others may read and enter, which is mode 0705. It is set after
    // mkpath so that the result does not depend on the umask.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther));
    SimulatedDriver driver;
    const Outcome outcome = runOn(driver, {u"set"_s, u"D3=1"_s}, folder);
    QCOMPARE(outcome.exitCode, IoRun::Done);
    // Only the last line is examined, since other notices may come before it, such as the one
    // about lines without a record.
    QVERIFY2(outcome.err.last().contains(u"is not the user's own"_s),
             qPrintable(outcome.err.join(u'\n')));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{});
}

// Runs on a QCoreApplication, so the tests work without a display.
QTEST_GUILESS_MAIN(tst_OrvantIo)
#include "tst_orvantio.moc"
