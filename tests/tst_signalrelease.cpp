// SPDX-License-Identifier: MIT
// The program ended by a signal with a module open on the libftdi backend, against an FT232R
// emulated with umockdev: as after closing the window, the module's interface is released and
// the kernel's serial driver attached again, so its serial port comes back.

#include "emulatedft232r.h"
#include "processwatch.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

class tst_SignalRelease : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void moduleGivenBack_data();
    void moduleGivenBack();
};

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
    program.setChildProcessModifier([] {
        for (int handled : {SIGTERM, SIGINT, SIGHUP})
            std::signal(handled, SIG_DFL);
    });
    program.start(QString::fromLocal8Bit(ORVANT_PANEL_OPENER), {u"--driver"_s, u"libftdi"_s});
    QVERIFY(program.waitForStarted());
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

QTEST_GUILESS_MAIN(tst_SignalRelease)
#include "tst_signalrelease.moc"
