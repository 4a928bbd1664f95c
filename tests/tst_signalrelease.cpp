// SPDX-License-Identifier: MIT
// The program ended by a signal with a module open on the libftdi backend, against an FT232R
// emulated with umockdev: as after closing the window, the module's interface is released and
// the kernel's serial driver attached again, so its serial port comes back. So too when the
// reader of its trace has gone or stopped reading: a line that cannot be written neither ends
// nor freezes the program. And so too when the program ends without running any code of its
// own (killed, or dumping core): its watcher gives the module back.

#include "childsignals.h"
#include "emulatedft232r.h"
#include "outputpipe.h"
#include "processwatch.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class tst_SignalRelease : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void moduleGivenBack_data();
    void moduleGivenBack();
    void traceNotRead_data();
    void traceNotRead();
    void quitSignalDumpsCore();
    void endedWithoutItsOwnCode_data();
    void endedWithoutItsOwnCode();

private:
    // Starts the program with a user who clicks "öffnen" once the window shows, and waits until the
    // module is open and the program idles.
    void startOpened(QProcess &program, const QStringList &arguments);
};

namespace {

// Waits for the next line the program prints on stdout.
QString nextLine(QProcess &program, int timeoutMs = 30000) {
    [[maybe_unused]] const bool ready = QTest::qWaitFor(
        [&] { return program.canReadLine() || program.state() != QProcess::Running; }, timeoutMs);
    return QString::fromUtf8(program.readLine()).trimmed();
}

} // namespace

void tst_SignalRelease::startOpened(QProcess &program, const QStringList &arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(environment);
    program.start(QString::fromLocal8Bit(ORVANT_PANEL_REMOTE),
                  QStringList{u"--driver"_s, u"libftdi"_s} + arguments);
    QVERIFY(program.waitForStarted());
    QCOMPARE(nextLine(program), u"ready"_s);
    program.write("öffnen\n");
    QCOMPARE(nextLine(program), u"state: geöffnet"_s);
    QVERIFY(ProcessWatch::waitUntilIdle(program.processId()));
}

void tst_SignalRelease::initTestCase() {
    ORVANT_SKIP_WITHOUT_EMULATED_FT232R();
}

void tst_SignalRelease::moduleGivenBack_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_SignalRelease::moduleGivenBack() {
    QFETCH(int, number);
    const EmulatedFt232r device;
    QVERIFY2(device.isValid(), qPrintable(device.error()));

    // The program's own start-up with a user who clicks "öffnen"; it reaches the emulated
    // module through the testbed this process set up.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier(resetSignalsInChild);
    program.start(QString::fromLocal8Bit(ORVANT_PANEL_REMOTE), {u"--driver"_s, u"libftdi"_s});
    QVERIFY(program.waitForStarted());
    QCOMPARE(nextLine(program), u"ready"_s);
    program.write("öffnen\n");
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return program.canReadLine() || !program.isOpen() ||
                            program.state() != QProcess::Running;
                 },
                 30000),
             "the program did not open the module");
    QCOMPARE(QString::fromUtf8(program.readLine()).trimmed(), u"state: geöffnet"_s);
    QVERIFY(device.isClaimed());
    QCOMPARE(device.driverEvents(), QStringList{u"detached ftdi_sio"_s});
    QVERIFY(ProcessWatch::waitUntilIdle(program.processId()));

    ::kill(pid_t(program.processId()), number);
    QVERIFY2(program.waitForFinished(20000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!device.isClaimed());
    QCOMPARE(device.driverEvents(), (QStringList{u"detached ftdi_sio"_s, u"attached ftdi_sio"_s}));
    QCOMPARE(device.boundDriver(), u"ftdi_sio"_s);
}

void tst_SignalRelease::traceNotRead_data() {
    QTest::addColumn<bool>("readerGone");
    // orvant-panel --trace 2>&1 | head -1
    QTest::newRow("reader gone") << true;
    // orvant-panel --trace 2>&1 | less, left unscrolled
    QTest::newRow("reader stalled") << false;
}

void tst_SignalRelease::traceNotRead() {
    QFETCH(bool, readerGone);
    const EmulatedFt232r device;
    QVERIFY2(device.isValid(), qPrintable(device.error()));
    OutputPipe trace;
    QVERIFY(trace.isValid());
    // A pipe of two pages fills after some hundred lines of the trace.
    QVERIFY(trace.shrink());

    QProcess program;
    // QProcess leaves stderr alone, and the child makes it the pipe's write end.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setChildProcessModifier([&trace] {
        resetSignalsInChild();
        trace.becomeInChild(STDERR_FILENO);
    });
    startOpened(program, {u"--trace"_s});
    trace.closeWriteEnd();
    QVERIFY(trace.readUntil("FT_Open", 10000).contains("FT_Open"));
    if (readerGone)
        trace.closeReadEnd();

    // Every click is a line of the trace that cannot be written; the window goes on.
    for (const char *command : {"click but_search 300\n", "click BUTT_ALL1 20\n"}) {
        program.write(command);
        QCOMPARE(nextLine(program), u"clicked "_s + QString::fromLatin1(command).trimmed());
    }
    if (!readerGone) {
        // Once the reader goes on, the trace goes on too, and says that lines are missing.
        trace.discard(500);
        program.write("click but_search 1\n");
        QCOMPARE(nextLine(program), u"clicked click but_search 1"_s);
        const QByteArray resumed = trace.readUntil("FT_ListDevices", 10000);
        QVERIFY2(resumed.contains(" of diagnostics could not be written: stderr was not being "
                                  "read\nFT_ListDevices"),
                 resumed.right(400).constData());
    }
    QVERIFY(device.isClaimed());

    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY2(program.waitForFinished(20000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!device.isClaimed());
    QCOMPARE(device.driverEvents(), (QStringList{u"detached ftdi_sio"_s, u"attached ftdi_sio"_s}));
}

void tst_SignalRelease::quitSignalDumpsCore() {
    // SIGQUIT is the user's way to a core dump of the program as it stands; it is not caught.
    const EmulatedFt232r device;
    QVERIFY2(device.isValid(), qPrintable(device.error()));
    QProcess program;
    program.setChildProcessModifier([] {
        resetSignalsInChild();
        // No core file of the test's own.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
    startOpened(program, {});
    ::kill(pid_t(program.processId()), SIGQUIT);
    QVERIFY2(program.waitForFinished(20000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    QCOMPARE(program.exitCode(), int(SIGQUIT));
    // The watcher gives the module back all the same.
    QTRY_VERIFY_WITH_TIMEOUT(device.boundDriver() == u"ftdi_sio"_s, 10000);
}

void tst_SignalRelease::endedWithoutItsOwnCode_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("wholeGroup");
    QTest::newRow("SIGKILL") << int(SIGKILL) << false;
    // As a session's end or `kill -9 -PGID` does it: the watcher is not in the group.
    QTest::newRow("SIGKILL to the process group") << int(SIGKILL) << true;
    QTest::newRow("SIGABRT, a crash") << int(SIGABRT) << false;
}

void tst_SignalRelease::endedWithoutItsOwnCode() {
    QFETCH(int, number);
    QFETCH(bool, wholeGroup);
    const EmulatedFt232r device;
    QVERIFY2(device.isValid(), qPrintable(device.error()));
    QProcess program;
    program.setChildProcessModifier([] {
        resetSignalsInChild();
        // A group of its own, which the test can signal whole; and no core file.
        ::setpgid(0, 0);
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
    startOpened(program, {});
    QVERIFY(device.isClaimed());
    const pid_t pid = pid_t(program.processId());
    ::kill(wholeGroup ? -pid : pid, number);
    QVERIFY2(program.waitForFinished(20000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    // The kernel's serial driver is bound again, once, soon after the end.
    QTRY_VERIFY_WITH_TIMEOUT(device.boundDriver() == u"ftdi_sio"_s, 10000);
    QVERIFY(!device.isClaimed());
    QCOMPARE(device.driverEvents(), (QStringList{u"detached ftdi_sio"_s, u"attached ftdi_sio"_s}));
}

QTEST_GUILESS_MAIN(tst_SignalRelease)
#include "tst_signalrelease.moc"
