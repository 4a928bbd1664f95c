// SPDX-License-Identifier: MIT
// orvant-io against the emulated FT232R, one process a command as a script runs it: a line set
// in one run reads as set in the next, a line not named keeps its direction and level, the
// module is chosen by serial number and USB path, and the serial driver has the module back
// after every run.

#include "childsignals.h"
#include "emulatedft232r.h"
#include "toolrun.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/types.h>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

class tst_OrvantIoUsb : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void setInOneRunReadInTheNext();
    void list();
    void chosenBy_data();
    void chosenBy();
    void pinsReadAsTheyAre();
    void interrupted_data();
    void interrupted();

private:
    // orvant-io run to its end, with the test's own folder for its records.
    ToolRun io(const QStringList &arguments);
    // The lines orvant-io wrote on stderr but the notes that may come on any run: the first
    // run has no record, and the look for programs on the serial port may be cut short on a
    // busy machine.
    static QStringList problems(const ToolRun &run);

    std::unique_ptr<EmulatedFt232r> m_device;
    std::unique_ptr<QTemporaryDir> m_runtime;
};

void tst_OrvantIoUsb::initTestCase() {
    ORVANT_SKIP_WITHOUT_EMULATED_FT232R();
}

void tst_OrvantIoUsb::init() {
    ORVANT_PLUG_IN_EMULATED_FT232R(m_device);
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    QVERIFY(QFile::setPermissions(m_runtime->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void tst_OrvantIoUsb::cleanup() {
    m_device.reset();
    m_runtime.reset();
}

ToolRun tst_OrvantIoUsb::io(const QStringList &arguments) {
    // The program finds the emulation through the testbed's variables, which it inherits.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime->path());
    return runTool(QString::fromUtf8(ORVANT_IO), arguments, 60000, environment);
}

QStringList tst_OrvantIoUsb::problems(const ToolRun &run) {
    QStringList lines;
    for (const QString &line : run.err.split(u'\n', Qt::SkipEmptyParts))
        if (!line.startsWith(u"orvant-io: no record of this module's lines"_s) &&
            !line.contains(u"without a full check of its serial port"_s))
            lines.append(line);
    return lines;
}

void tst_OrvantIoUsb::setInOneRunReadInTheNext() {
    ToolRun run = io({u"set"_s, u"D3=1"_s, u"D5=0"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    QCOMPARE(problems(run).join(u'\n'), QString());
    QCOMPARE(run.out, u"0xDF  D7=1 D6=1 D5=0 D4=1 D3=1 D2=1 D1=1 D0=1\n"_s);
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
    QVERIFY(!m_device->isClaimed());

    run = io({u"read"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    QCOMPARE(run.out, u"0xDF  D7=1 D6=1 D5=0 D4=1 D3=1 D2=1 D1=1 D0=1\n"_s);
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);

    // D6 becomes an output at 0; D3 and D5 keep theirs.
    run = io({u"set"_s, u"D6=0"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    QCOMPARE(problems(run).join(u'\n'), QString());
    QCOMPARE(m_device->chip().bitMask(), std::uint8_t(0x68));
    QCOMPARE(m_device->chip().outputLatch() & 0x68, 0x08);
    run = io({u"read"_s, u"D6"_s, u"D5"_s, u"D3"_s});
    QCOMPARE(run.out, u"0 0 1\n"_s);
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
    QVERIFY(!m_device->isClaimed());
}

void tst_OrvantIoUsb::list() {
    const ToolRun run = io({u"list"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    QCOMPARE(problems(run).join(u'\n'), QString());
    QVERIFY2(run.out.contains(QRegularExpression(u"^0 +ORV00001 +1-1 +yes +FT232R USB UART$"_s,
                                                 QRegularExpression::MultilineOption)),
             qPrintable(run.out));
    // Listing opens nothing: the serial driver never let go.
    QCOMPARE(m_device->driverEvents(), QStringList{});
}

void tst_OrvantIoUsb::chosenBy_data() {
    QTest::addColumn<QStringList>("choice");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("serial number") << QStringList{u"--serial"_s, u"ORV00001"_s} << 0 << QString();
    QTest::newRow("USB path") << QStringList{u"--usb-path"_s, u"1-1"_s} << 0 << QString();
    QTest::newRow("another serial number")
        << QStringList{u"--serial"_s, u"ORV00002"_s} << 3
        << u"orvant-io: no module with the serial number ORV00002 (orvant-io list shows the "
           "serial numbers)."_s;
    QTest::newRow("another USB path")
        << QStringList{u"--usb-path"_s, u"1-2"_s} << 3
        << u"orvant-io: no module on USB path 1-2 (orvant-io list shows the paths)."_s;
}

void tst_OrvantIoUsb::chosenBy() {
    QFETCH(QStringList, choice);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    const ToolRun run = io(choice + QStringList{u"write"_s, u"0x81"_s});
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(problems(run).join(u'\n'), error);
    QCOMPARE(m_device->chip().bitMask(), std::uint8_t(exitCode == 0 ? 0xFF : 0x00));
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
}

void tst_OrvantIoUsb::pinsReadAsTheyAre() {
    // D3 is stuck at 0: set to 1, it still reads 0, and orvant-io says what the pins say.
    m_device->chip().setLineStuck(3, false);
    const ToolRun run = io({u"--json"_s, u"set"_s, u"D3=1"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    QCOMPARE(run.out, u"{\"lines\":{\"D0\":1,\"D1\":1,\"D2\":1,\"D3\":0,\"D4\":1,\"D5\":1,\"D6\":1,"
                      "\"D7\":1},\"outputs\":\"0x08\",\"pins\":\"0xF7\"}\n"_s);
}

void tst_OrvantIoUsb::interrupted_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_OrvantIoUsb::interrupted() {
    // The chip does not answer the first bit-mode request: orvant-io waits for it, and a
    // signal comes meanwhile. It still closes the module and gives it back to the serial
    // driver, and ends as interrupted.
    QFETCH(int, number);
    m_device->ignoreNextRequest(Ft232r::SetBitMode);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime->path());
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier([] { resetSignalsInChild(); });
    program.start(QString::fromUtf8(ORVANT_IO), {u"set"_s, u"D3=1"_s});
    QVERIFY(program.waitForStarted());
    QVERIFY(QTest::qWaitFor(
        [this] {
            for (const UsbTransfer &transfer : m_device->controlTransfers())
                if (transfer.request == Ft232r::SetBitMode)
                    return true;
            return false;
        },
        30000));
    ::kill(pid_t(program.processId()), number);
    QVERIFY2(program.waitForFinished(30000), "orvant-io did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(program.exitCode() == 5, qPrintable(err));
    QVERIFY2(err.contains(u"orvant-io: interrupted ("_s), qPrintable(err));
    QVERIFY(!m_device->isClaimed());
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
    // Nothing was written: the state of the lines is not kept as if it had been.
    QCOMPARE(m_device->bulkOutTransfers().size(), 0);
    QCOMPARE(QDir(m_runtime->path() + u"/orvant-io"_s).entryList(QDir::Files), QStringList{});
}

QTEST_GUILESS_MAIN(tst_OrvantIoUsb)
#include "tst_orvantiousb.moc"
