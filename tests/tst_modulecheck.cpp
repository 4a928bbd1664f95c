// SPDX-License-Identifier: MIT
// The module check program run against the emulated FT232R, as a technician runs it against a
// real module: a healthy module, faults of its lines and of its requests, and no module that
// can be opened. The emulation answers the read-pins request from the levels last written.
// The program is the check on its own start-up whose look for programs on the serial port
// sees its own process only (module_check_testbed), so that no row depends on how many
// processes the machine runs; asBuilt() runs orvant-module-check itself.

#include "childsignals.h"
#include "driver/libftdi/libftdidriver.h"
#include "emulatedft232r.h"
#include "main/baudrates.h"
#include "outputpipe.h"
#include "toolrun.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <libusb.h>
#include <unistd.h>

#include <csignal>

#include <memory>

using namespace Qt::StringLiterals;

using Transfer = EmulatedFt232r::Transfer;

namespace {

// The end of each row whose request fails. The tests compare it word for word, so a new wording in
// the program has to be repeated here.
const QString IoError = u"FT_IO_ERROR (4), the module refused the request or did not answer"_s;

// The first three are faults of the lines, which the check has to find by reading pins back; the
// last two make the chip refuse one kind of request.
enum class Fault {
    StuckAt0,
    StuckAt1,
    Shorted,
    BitModeRefused,
    ReadPinsRefused,
};

// The row of a step, with its outcome: "  300 baud     ok".
QRegularExpression rowOf(const QString &step, const QString &outcome) {
    // Both ends are anchored to one line, so the outcome "ok" does not match a row that goes on
    // with "ok: ftdi_sio bound again". Any number of spaces may stand between the columns. The
    // texts are escaped because some hold brackets and dots, such as "levels read (D7 ... D0)".
    return QRegularExpression(u"^  "_s + QRegularExpression::escape(step) + u" +"_s +
                                  QRegularExpression::escape(outcome) + u"$"_s,
                              QRegularExpression::MultilineOption);
}

} // namespace

class tst_ModuleCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void healthyModule();
    void asBuilt();
    void fault_data();
    void fault();
    void serialDriverNotBack();
    void serialDriverNotBoundBefore_data();
    void serialDriverNotBoundBefore();
    void interrupted_data();
    void interrupted();
    void noModule();
    void deviceBeyondTheList();
    void busyModule();
    void badCommandLine_data();
    void badCommandLine();
    void help();
    void cLocale_data();
    void cLocale();
    void noPermission();

private:
    ToolRun
    check(const QStringList &arguments = {}, const QStringList &prefix = {},
          const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    // The module as the check must leave it: power-on mode, outputs at 0, the interface the
    // serial driver's again.
    void verifyLeftAsPlugged();

    // Replaced for every test and every data row, so it is valid from init to cleanup only.
    std::unique_ptr<EmulatedFt232r> m_device;
};

void tst_ModuleCheck::initTestCase() {
    // A skip in initTestCase skips all the tests of the class.
    ORVANT_SKIP_WITHOUT_EMULATED_FT232R();
}

void tst_ModuleCheck::init() {
    // Qt Test calls this before each data row too. A line stuck or a request refused in one row is
    // therefore gone in the next.
    ORVANT_PLUG_IN_EMULATED_FT232R(m_device);
}

void tst_ModuleCheck::cleanup() {
    // Removes the old emulation before the next init plugs one in, so that there are never two at
    // once.
    m_device.reset();
}

ToolRun tst_ModuleCheck::check(const QStringList &arguments, const QStringList &prefix,
                               const QProcessEnvironment &environment) {
    // The program finds the emulation through the testbed's variables, which it inherits.
    const QString program = QString::fromUtf8(ORVANT_MODULE_CHECK);
    if (prefix.isEmpty())
        return runTool(program, arguments, 60000, environment);
    // The prefix is a command that starts the check: its first entry is the program to run, the
    // rest are its own arguments. With {setpriv, options, "--"} the command becomes "setpriv
    // options -- orvant-module-check arguments".
    return runTool(prefix.first(), prefix.mid(1) + QStringList{program} + arguments, 60000,
                   environment);
}

// A failed QCOMPARE returns from this helper but not from its caller, so the tests call it as
// their last step.
void tst_ModuleCheck::verifyLeftAsPlugged() {
    QCOMPARE(m_device->chip().bitMode(), std::uint8_t(0));
    QCOMPARE(m_device->chip().bitMask(), std::uint8_t(0));
    QCOMPARE(m_device->chip().outputLatch(), std::uint8_t(0));
    QVERIFY(!m_device->isClaimed());
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
}

void tst_ModuleCheck::healthyModule() {
    const ToolRun run = check();
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    QCOMPARE(run.err, QString());
    QVERIFY2(
        run.out.contains(QRegularExpression(u"^  0 +1-1 +ORV00001 +FT232R USB UART +<- checked$"_s,
                                            QRegularExpression::MultilineOption)),
        qPrintable(run.out));
    QVERIFY(run.out.contains(rowOf(u"serial driver before"_s, u"ftdi_sio"_s)));
    for (const std::uint32_t rate : BaudRates)
        QVERIFY2(run.out.contains(rowOf(QString::number(rate) + u" baud"_s, u"ok"_s)),
                 qPrintable(run.out));
    QVERIFY(run.out.contains(rowOf(u"walking 1 on D5  00100000 00100000"_s, u"ok"_s)));
    QVERIFY(run.out.contains(rowOf(u"D5    0                1"_s, u"ok"_s)));
    QVERIFY(run.out.contains(rowOf(u"levels read (D7 ... D0)"_s, u"11111111"_s)));
    QVERIFY(
        run.out.contains(rowOf(u"serial driver on interface 0"_s, u"ok: ftdi_sio bound again"_s)));
    QVERIFY(run.out.endsWith(u"Result: PASS, every row holds.\n"_s));

    // Through the backend's own calls: one request per rate, the three modes, the patterns
    // and a last 0 written, each pattern and the inputs read back.
    QStringList requests;
    QByteArray written;
    int reads = 0;
    for (const Transfer &transfer : m_device->transfers()) {
        if (transfer.type == Transfer::Type::BulkOut)
            written += transfer.data;
        else if (transfer.request == Ft232r::SetBitMode)
            requests.append(u"mode %1"_s.arg(transfer.value, 4, 16, QLatin1Char('0')));
        else if (transfer.request == Ft232r::ReadPins)
            ++reads;
        else if (transfer.request == Ft232r::SetBaudRate)
            requests.append(u"rate"_s);
    }
    // libftdi's open sets the power-on rate before the check sets those of the list.
    QStringList expected(BaudRates.size() + 1, u"rate"_s);
    expected += {u"mode 01ff"_s, u"mode 0100"_s, u"mode 0000"_s};
    QCOMPARE(requests, expected);
    QCOMPARE(written.toHex(), QByteArray("00ff0102040810204080fefdfbf7efdfbf7f00"));
    QCOMPARE(reads, 19);
    verifyLeftAsPlugged();
}

void tst_ModuleCheck::asBuilt() {
    // The program as built looks through the machine's own /proc, within its deadline: on a
    // machine with many processes it may stop short of the end, which it says in the table and
    // on stderr, and checks the module all the same.
    const ToolRun run = runTool(QString::fromUtf8(ORVANT_MODULE_CHECK_AS_BUILT), {}, 60000);
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    QVERIFY(run.out.endsWith(u"Result: PASS, every row holds.\n"_s));
    const bool cutShort = run.out.contains(rowOf(u"serial port users"_s, u"not all looked at"_s));
    if (cutShort)
        qInfo("the look for programs on the serial port was cut short: %s", qPrintable(run.err));
    if (cutShort)
        QVERIFY2(QRegularExpression(u"^orvant-module-check: [^\n]* without a full check of its "
                                    "serial port [^\n]*\n$"_s)
                     .match(run.err)
                     .hasMatch(),
                 qPrintable(run.err));
    else
        QCOMPARE(run.err, QString());
    verifyLeftAsPlugged();
}

void tst_ModuleCheck::fault_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("other");
    // The closing section, which names every fault.
    QTest::addColumn<QStringList>("faults");

    // One stuck line must give one fault that names it, and no further ones for the patterns it
    // spoils. The -1 stands for a line that the fault does not use.
    QTest::newRow("D0 stuck at 0") << Fault::StuckAt0 << 0 << -1 << QStringList{u"D0 stuck at 0"_s};
    QTest::newRow("D3 stuck at 0") << Fault::StuckAt0 << 3 << -1 << QStringList{u"D3 stuck at 0"_s};
    QTest::newRow("D7 stuck at 1") << Fault::StuckAt1 << 7 << -1 << QStringList{u"D7 stuck at 1"_s};
    QTest::newRow("D4 stuck at 1") << Fault::StuckAt1 << 4 << -1 << QStringList{u"D4 stuck at 1"_s};
    // A short is reported once for each of its lines. The lists are compared in order, so the
    // higher line has to come first, as the check prints it.
    QTest::newRow("D1 and D2 shorted")
        << Fault::Shorted << 1 << 2 << QStringList{u"D2 shorted to D1"_s, u"D1 shorted to D2"_s};
    QTest::newRow("D0 and D7 shorted")
        << Fault::Shorted << 0 << 7 << QStringList{u"D7 shorted to D0"_s, u"D0 shorted to D7"_s};
    // Only the three mode requests are named. The patterns cannot work without bit-bang mode, and
    // they must not add faults of their own.
    QTest::newRow("bit mode refused")
        << Fault::BitModeRefused << -1 << -1
        << QStringList{u"bit-bang mode, mask 0xFF (all outputs): "_s + IoError,
                       u"bit-bang mode, mask 0x00 (all inputs): "_s + IoError,
                       u"mode reset: "_s + IoError};
    // Eighteen patterns and the reading of the inputs, nineteen faults in all, one for each
    // read-pins request that healthyModule counts.
    QStringList unread;
    for (const QString &pattern :
         {u"all 0"_s, u"all 1"_s, u"walking 1 on D0"_s, u"walking 1 on D1"_s, u"walking 1 on D2"_s,
          u"walking 1 on D3"_s, u"walking 1 on D4"_s, u"walking 1 on D5"_s, u"walking 1 on D6"_s,
          u"walking 1 on D7"_s, u"walking 0 on D0"_s, u"walking 0 on D1"_s, u"walking 0 on D2"_s,
          u"walking 0 on D3"_s, u"walking 0 on D4"_s, u"walking 0 on D5"_s, u"walking 0 on D6"_s,
          u"walking 0 on D7"_s})
        unread.append(pattern + u": reading the pins: "_s + IoError);
    unread.append(u"levels read: "_s + IoError);
    QTest::newRow("read-pins refused") << Fault::ReadPinsRefused << -1 << -1 << unread;
}

void tst_ModuleCheck::fault() {
    QFETCH(Fault, fault);
    QFETCH(int, line);
    QFETCH(int, other);
    QFETCH(QStringList, faults);
    switch (fault) {
    case Fault::StuckAt0:
    case Fault::StuckAt1:
        // The second argument is the level at which the line is held: true for StuckAt1, false for
        // StuckAt0.
        m_device->chip().setLineStuck(line, fault == Fault::StuckAt1);
        break;
    case Fault::Shorted:
        m_device->chip().shortLines(line, other);
        break;
    case Fault::BitModeRefused:
        m_device->chip().refuseRequest(Ft232r::SetBitMode);
        break;
    case Fault::ReadPinsRefused:
        m_device->chip().refuseRequest(Ft232r::ReadPins);
        break;
    }
    const ToolRun run = check();
    QVERIFY2(run.exitCode == 1, qPrintable(run.report()));
    // The whole list is compared, so a fault too many fails the test just as a missing one does.
    QCOMPARE(faultsNamed(run.out), faults);
    // The text stops at "fault" so that it fits both "1 fault" and "3 faults".
    QVERIFY(run.out.contains(u"Result: FAIL, %1 fault"_s.arg(faults.size())));
    // Whatever failed, the check leaves the module as it found it.
    QVERIFY(run.out.contains(rowOf(u"close"_s, u"ok"_s)));
    QVERIFY(!m_device->isClaimed());
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
    QCOMPARE(m_device->chip().outputLatch(), std::uint8_t(0));
    QCOMPARE(m_device->chip().bitMode(), std::uint8_t(0));
}

void tst_ModuleCheck::serialDriverNotBack() {
    // Unloading leaves the present binding as it is: the check still finds ftdi_sio bound when it
    // begins. Only the binding again at the end fails.
    m_device->unloadSerialDriver();
    const ToolRun run = check();
    // The rows of the module itself are all in order here; the lost serial driver alone is enough
    // for exit status 1.
    QVERIFY2(run.exitCode == 1, qPrintable(run.report()));
    QCOMPARE(faultsNamed(run.out),
             QStringList{u"serial driver on interface 0: ftdi_sio was bound before, now none"_s});
    QVERIFY(run.out.contains(rowOf(u"close"_s, u"ok"_s)));
}

void tst_ModuleCheck::serialDriverNotBoundBefore_data() {
    QTest::addColumn<bool>("unloaded");
    QTest::addColumn<QString>("outcome");
    // Both rows pass, unlike serialDriverNotBack: what counts is whether a driver was bound when
    // the check began.
    QTest::newRow("serial driver loaded")
        << false
        << u"ok: ftdi_sio bound; none was as the check began (left so by a run that was "
           "killed?)"_s;
    // Nothing to bind: the module is left as it was found, which is not the module's fault.
    QTest::newRow("serial driver unloaded")
        << true << u"none, as before the check: ftdi_sio could not be bound (not loaded?)"_s;
}

void tst_ModuleCheck::serialDriverNotBoundBefore() {
    QFETCH(bool, unloaded);
    QFETCH(QString, outcome);
    // As a run killed before its end leaves the module: nothing holds the interface and no
    // driver is bound to it.
    libusb_context *context = nullptr;
    QCOMPARE(libusb_init(&context), int(LIBUSB_SUCCESS));
    libusb_device_handle *handle = libusb_open_device_with_vid_pid(context, 0x0403, 0x6001);
    QVERIFY(handle);
    // Detached without claiming the interface, and never attached again, so closing the handle
    // leaves the interface without a driver.
    QCOMPARE(libusb_detach_kernel_driver(handle, 0), int(LIBUSB_SUCCESS));
    // The handle has to be closed before its context is ended, and both before the check starts,
    // so that this process does not hold the device.
    libusb_close(handle);
    libusb_exit(context);
    QCOMPARE(m_device->boundDriver(), QString());
    QVERIFY(!m_device->isClaimed());
    if (unloaded)
        m_device->unloadSerialDriver();

    const ToolRun run = check();
    // Status 0 in both rows: a serial driver that was missing from the start is not counted
    // against the module.
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    QVERIFY(run.out.contains(rowOf(u"serial driver before"_s, u"none"_s)));
    QVERIFY2(run.out.contains(rowOf(u"serial driver on interface 0"_s, outcome)),
             qPrintable(run.out));
    QVERIFY(run.out.endsWith(u"Result: PASS, every row holds.\n"_s));
    QVERIFY(!m_device->isClaimed());
    // With the driver loaded the module ends up better than it was found, as the check binds
    // ftdi_sio although none was bound before.
    QCOMPARE(m_device->boundDriver(), unloaded ? QString() : u"ftdi_sio"_s);
    QCOMPARE(m_device->chip().outputLatch(), std::uint8_t(0));
    QCOMPARE(m_device->chip().bitMode(), std::uint8_t(0));
}

void tst_ModuleCheck::interrupted_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("why");
    // The second column is the reason as the program prints it in brackets, on stderr and in the
    // result line.
    QTest::newRow("SIGINT") << int(SIGINT) << u"SIGINT"_s;
    QTest::newRow("SIGTERM") << int(SIGTERM) << u"SIGTERM"_s;
    QTest::newRow("SIGHUP") << int(SIGHUP) << u"SIGHUP"_s;
    // orvant-module-check | head
    QTest::newRow("stdout closed") << 0 << u"stdout closed"_s;
}

void tst_ModuleCheck::interrupted() {
    QFETCH(int, number);
    QFETCH(QString, why);
    // The chip does not answer the first read-pins: the check waits in its first pattern,
    // with the lines in bit-bang mode, until the transfer's timeout. Meanwhile it is
    // interrupted.
    m_device->ignoreNextRequest(Ft232r::ReadPins);
    OutputPipe table;
    QVERIFY(table.isValid());
    QProcess program;
    // QProcess then does not collect stdout, which goes to the pipe instead, while stderr can
    // still be read from it below.
    program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed.
    // Nothing that allocates memory or takes a lock belongs here.
    program.setChildProcessModifier([&table] {
        resetSignalsInChild();
        table.becomeInChild(STDOUT_FILENO);
    });
    program.start(QString::fromUtf8(ORVANT_MODULE_CHECK), {});
    QVERIFY(program.waitForStarted());
    // Only after the start, since the child has to inherit this end. If it stayed open here,
    // readToEnd would wait for an end of file that never comes.
    table.closeWriteEnd();
    // The first pattern is written; the check waits for the pins.
    QVERIFY2(QTest::qWaitFor([this] { return !m_device->bulkOutTransfers().isEmpty(); }, 30000),
             table.readUntil("no such text", 0).constData());
    // Makes sure that the interruption comes while the lines are driven, which is the state the
    // check has to undo.
    QCOMPARE(m_device->chip().bitMode(), std::uint8_t(0x01));
    // For the row without a signal, closing the only read end makes the check's next output fail,
    // as it does when head has read enough.
    if (number != 0)
        ::kill(pid_t(program.processId()), number);
    else
        table.closeReadEnd();

    QVERIFY2(program.waitForFinished(30000), "the check did not end");
    // A signal that ended the program by its default action would show as a crash. A normal exit
    // with status 4 shows that it was handled and the leaving steps could run.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(program.exitCode() == 4, qPrintable(err));
    QCOMPARE(err,
             u"orvant-module-check: interrupted (%1) before every row was checked\n"_s.arg(why));
    // After the read end is closed there is no table left to look at; that row relies on stderr
    // and on the state of the module.
    if (number != 0) {
        const QString out = QString::fromLocal8Bit(table.readToEnd(10000));
        // No step after the one under way when the signal came, then the leaving steps.
        QVERIFY2(!out.contains(u"walking 1 on D0"_s) && !out.contains(u"All eight lines inputs"_s),
                 qPrintable(out));
        for (const QString &step : {u"outputs left at 0"_s, u"mode reset"_s, u"close"_s})
            QVERIFY2(out.contains(rowOf(step, u"ok"_s)), qPrintable(out));
        QVERIFY(
            out.contains(rowOf(u"serial driver on interface 0"_s, u"ok: ftdi_sio bound again"_s)));
        // The read that was never answered ends in its timeout and counts as a fault, although the
        // run was interrupted: one fault, for the pattern "all 0".
        QVERIFY2(out.endsWith(u"\nResult: INTERRUPTED (%1) before every row was checked; 1 fault "
                              "until then:\n  all 0: reading the pins: "_s.arg(why) +
                              IoError + u"\n"_s),
                 qPrintable(out));
    }
    verifyLeftAsPlugged();
}

void tst_ModuleCheck::noModule() {
    m_device->unplug();
    const ToolRun run = check();
    // Status 2 keeps a missing module apart from a faulty one, which gives 1.
    QVERIFY2(run.exitCode == 2, qPrintable(run.report()));
    QCOMPARE(run.err, u"orvant-module-check: no module found: no FTDI chip is attached (plug the "
                      "module in; lsusb shows it with the vendor id 0403)\n"_s);
    QVERIFY(run.out.contains(u"0 module(s) counted"_s));
}

void tst_ModuleCheck::deviceBeyondTheList() {
    // Modules are counted from 0, so with one module attached 1 is the first number beyond the
    // list.
    const ToolRun run = check({u"--device"_s, u"1"_s});
    QVERIFY2(run.exitCode == 2, qPrintable(run.report()));
    QCOMPARE(run.err, u"orvant-module-check: no module 1: 1 found (--device counts from 0)\n"_s);
    // The serial driver was neither detached nor attached, so the wrong number was noticed before
    // the module was touched.
    QCOMPARE(m_device->driverEvents(), QStringList());
}

void tst_ModuleCheck::badCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    // Worded as the panel words them, with the same last line.
    const auto error = [](const QString &text) {
        return u"orvant-module-check: %1\nTry 'orvant-module-check --help'.\n"_s.arg(text);
    };
    const auto badDevice = [&error](const QString &shown) {
        return error(
            u"Bad value '%1' for --device: give a module number, 0 for the first."_s.arg(shown));
    };
    QTest::newRow("negative") << QStringList{u"--device"_s, u"-1"_s} << badDevice(u"-1"_s);
    QTest::newRow("not a number") << QStringList{u"--device=one"_s} << badDevice(u"one"_s);
    QTest::newRow("no number") << QStringList{u"--device"_s}
                               << error(u"Missing value after '--device'."_s);
    QTest::newRow("unknown option")
        << QStringList{u"--speed"_s, u"fast"_s} << error(u"Unknown option 'speed'."_s);
    // A value is quoted as the panel quotes it: one line, control characters escaped, cut
    // after 60 characters.
    QTest::newRow("line feed in the value")
        << QStringList{u"--device"_s, u"a\nb"_s} << badDevice(u"a\\nb"_s);
    QTest::newRow("terminal control in the value")
        << QStringList{u"--device"_s, u"\x1b[2J"_s} << badDevice(u"\\x1b[2J"_s);
    QTest::newRow("long value") << QStringList{u"--device="_s + QString(80, u'9')}
                                << badDevice(QString(60, u'9') + u"..."_s);
    QTest::newRow("unknown option with a control character")
        << QStringList{u"--x\ry"_s} << error(u"Unknown option 'x\\ry'."_s);
    QTest::newRow("unexpected argument")
        << QStringList{u"0"_s} << error(u"Unexpected argument '0'."_s);
}

void tst_ModuleCheck::badCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const ToolRun run = check(arguments);
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.err, error);
    // Everything goes to stderr, so a script that keeps the table gets no half-made one.
    QCOMPARE(run.out, QString());
    // Nothing was looked at or opened.
    QCOMPARE(m_device->transfers().size(), 0);
}

void tst_ModuleCheck::help() {
    const ToolRun run = check({u"--help"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    QCOMPARE(run.err, QString());
    QVERIFY(run.out.startsWith(u"Usage: orvant-module-check [options]\n"_s));
    QVERIFY(run.out.contains(u"--device <N>"_s));
    // Every exit status, the interrupted one among them.
    QVERIFY2(run.out.contains(u"Exit status: 0 every row holds, 1 a row fails, 2 no module or it "
                              "cannot be opened,\n3 a bad command line, 4 interrupted"_s),
             qPrintable(run.out));
    // Asking for help must not touch the module, even though one is plugged in.
    QCOMPARE(m_device->transfers().size(), 0);
}

void tst_ModuleCheck::cLocale_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    // A technician's bare shell, a service or a fresh container is in the C locale.
    QTest::newRow("none set") << QString() << QString();
    QTest::newRow("LC_ALL=C") << u"LC_ALL"_s << u"C"_s;
    // POSIX is another name of the C locale. It is set through LANG here, which counts only when
    // no LC_ variable overrides it.
    QTest::newRow("LANG=POSIX") << u"LANG"_s << u"POSIX"_s;
}

void tst_ModuleCheck::cLocale() {
    // The same table and verdict as in a UTF-8 locale, and nothing on stderr: no warning of
    // Qt's about the character set.
    QFETCH(QString, variable);
    QFETCH(QString, value);
    const ToolRun run =
        check({}, {}, withLocale(QProcessEnvironment::systemEnvironment(), variable, value));
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    // A warning about the character set would appear on stderr, so this comparison is the one that
    // catches it.
    QCOMPARE(run.err, QString());
    QVERIFY(run.out.contains(rowOf(u"serial driver before"_s, u"ftdi_sio"_s)));
    QVERIFY(run.out.endsWith(u"Result: PASS, every row holds.\n"_s));
    verifyLeftAsPlugged();
}

void tst_ModuleCheck::busyModule() {
    // Another program holds the module.
    LibftdiDriver holder{m_device->serialPortRoots()};
    FT_HANDLE handle = nullptr;
    QCOMPARE(holder.FT_Open(0, &handle), FT_STATUS(FT_OK));
    const ToolRun run = check({u"--device=0"_s});
    QVERIFY2(run.exitCode == 2, qPrintable(run.report()));
    // The reason after the colon is left open, but it has to be a single line and the last one.
    QVERIFY2(QRegularExpression(u"^orvant-module-check: cannot open module 0 \\(bus 001, device "
                                "002\\): [^\n]+\n$"_s)
                 .match(run.err)
                 .hasMatch(),
             qPrintable(run.err));
    // The check has no button to press.
    QVERIFY2(!run.err.contains(u"öffnen"_s), qPrintable(run.err));
    // The table has to give the same reason as stderr. It is cut out of the message after the
    // first "): ", the end of "(bus 001, device 002): ", and the line feed is trimmed off.
    QVERIFY(
        run.out.contains(rowOf(u"open"_s, u"FAIL: "_s + run.err.section(u"): "_s, 1).trimmed())));
    // The holder's session is untouched.
    QVERIFY(m_device->isClaimed());
    std::uint8_t byte = 0x81;
    std::uint32_t written = 0;
    // The write goes through the handle opened before the check ran, so it succeeds only if the
    // failed attempt left that session working.
    QCOMPARE(holder.FT_Write(handle, &byte, 1, &written), FT_STATUS(FT_OK));
    QCOMPARE(holder.FT_Close(handle), FT_STATUS(FT_OK));
}

void tst_ModuleCheck::noPermission() {
    // No permission bits at all, so that opening the device node fails for its owner too.
    QVERIFY(m_device->setNodeMode(0));
    // Root reads every node; without the capability to override file modes it may not.
    QStringList unprivileged;
    // For an ordinary user the list stays empty, and check() starts the program directly.
    if (geteuid() == 0) {
        const QString setpriv = findTool(u"setpriv"_s);
        if (setpriv.isEmpty())
            QSKIP("setpriv is needed to run the check without root's access override");
        // A program that root executes gets its capabilities back from the inheritable and the
        // bounding set, so the two overrides must be missing from both. The "--" ends setpriv's
        // own options.
        unprivileged = {setpriv, u"--inh-caps=-all"_s,
                        u"--bounding-set=-dac_override,-dac_read_search"_s, u"--"_s};
    }
    const ToolRun run = check({}, unprivileged);
    QVERIFY2(run.exitCode == 2, qPrintable(run.report()));
    QVERIFY2(run.err.startsWith(u"orvant-module-check: cannot open module 0 (bus 001, device 002): "
                                "no permission to open the FTDI module on USB bus 001, device "
                                "002; install the udev rule 60-orvant-panel.rules"_s),
             qPrintable(run.err));
    // The module is found and named, but without access the serial driver must stay bound and
    // undisturbed.
    QCOMPARE(m_device->driverEvents(), QStringList());
}

// The check is a console program, so the test needs no display and runs with a QCoreApplication.
QTEST_GUILESS_MAIN(tst_ModuleCheck)
#include "tst_modulecheck.moc"
