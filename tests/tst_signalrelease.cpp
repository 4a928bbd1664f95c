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
#include "remotepanel.h"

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
    void startOpened(RemotePanel &panel, const QStringList &arguments);
};

void tst_SignalRelease::startOpened(RemotePanel &panel, const QStringList &arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    panel.process().setProcessEnvironment(environment);
    QVERIFY(panel.start(QString::fromLocal8Bit(ORVANT_PANEL_REMOTE),
                        QStringList{u"--driver"_s, u"libftdi"_s} + arguments));
    QCOMPARE(panel.ready(), u"ready"_s);
    QCOMPARE(panel.command(u"öffnen"_s), u"state: geöffnet"_s);
    QVERIFY(ProcessWatch::waitUntilIdle(panel.pid()));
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
    RemotePanel panel;
    QProcess &program = panel.process();
    program.setChildProcessModifier(resetSignalsInChild);
    startOpened(panel, {});
    if (QTest::currentTestFailed())
        return;
    QVERIFY(device.isClaimed());
    QCOMPARE(device.driverEvents(), QStringList{u"detached ftdi_sio"_s});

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

    RemotePanel panel;
    QProcess &program = panel.process();
    // QProcess leaves stderr alone, and the child makes it the pipe's write end.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setChildProcessModifier([&trace] {
        resetSignalsInChild();
        trace.becomeInChild(STDERR_FILENO);
    });
    startOpened(panel, {u"--trace"_s});
    if (QTest::currentTestFailed())
        return;
    trace.closeWriteEnd();
    QVERIFY(trace.readUntil("FT_Open", 10000).contains("FT_Open"));
    if (readerGone)
        trace.closeReadEnd();

    // Every click is a line of the trace that cannot be written; the window goes on.
    for (const QString &command : {u"click but_search 300"_s, u"click BUTT_ALL1 20"_s})
        QCOMPARE(panel.command(command), u"clicked "_s + command);
    if (!readerGone) {
        // Once the reader goes on, the trace goes on too, and says that lines are missing.
        trace.discard(500);
        QCOMPARE(panel.command(u"click but_search 1"_s), u"clicked click but_search 1"_s);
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
    RemotePanel panel;
    QProcess &program = panel.process();
    program.setChildProcessModifier([] {
        resetSignalsInChild();
        // No core file of the test's own.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
    startOpened(panel, {});
    if (QTest::currentTestFailed())
        return;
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
    RemotePanel panel;
    QProcess &program = panel.process();
    program.setChildProcessModifier([] {
        resetSignalsInChild();
        // A group of its own, which the test can signal whole; and no core file.
        ::setpgid(0, 0);
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
    startOpened(panel, {});
    if (QTest::currentTestFailed())
        return;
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
