// SPDX-License-Identifier: MIT
// The program on an X server with a module open on the libftdi backend, against an FT232R
// emulated with umockdev, when the X server goes away (what a logout does): Qt's X11 platform
// ends the program with exit(1), past the event loop and the window, and the module must
// still be given back, its interface released and the kernel's serial driver attached again.

#include "emulatedft232r.h"
#include "processwatch.h"
#include "remotepanel.h"
#include "xvfbserver.h"

#include <QProcess>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

class tst_XServerRelease : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void xServerGone();
};

void tst_XServerRelease::initTestCase() {
    ORVANT_SKIP_WITHOUT_EMULATED_FT232R();
    if (const QString missing = XvfbServer::missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
}

void tst_XServerRelease::xServerGone() {
    const EmulatedFt232r device;
    QVERIFY2(device.isValid(), qPrintable(device.error()));

    // The X server runs outside the emulation: it needs none of the testbed's devices.
    QProcessEnvironment serverEnvironment = QProcessEnvironment::systemEnvironment();
    serverEnvironment.remove(u"LD_PRELOAD"_s);
    serverEnvironment.remove(u"UMOCKDEV_DIR"_s);
    XvfbServer server(u"640x480x24"_s, serverEnvironment);
    QVERIFY2(server.isRunning(), qPrintable(server.error()));

    RemotePanel panel;
    QProcess &program = panel.process();
    program.setProcessEnvironment(server.clientEnvironment());
    QVERIFY(
        panel.start(QString::fromLocal8Bit(ORVANT_PANEL_REMOTE), {u"--driver"_s, u"libftdi"_s}));
    QCOMPARE(panel.ready(), u"ready"_s);
    QCOMPARE(panel.command(u"öffnen"_s), u"state: geöffnet"_s);
    QVERIFY(device.isClaimed());
    QVERIFY(ProcessWatch::waitUntilIdle(panel.pid()));

    QVERIFY(server.kill());
    QVERIFY2(program.waitForFinished(20000), "the program did not end");
    // Qt's own way out.
    const QString err = panel.standardError();
    QVERIFY2(err.contains(u"The X11 connection broke"_s), qPrintable(err));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    // Released once, and the serial driver back.
    QVERIFY(!device.isClaimed());
    QCOMPARE(device.driverEvents(), (QStringList{u"detached ftdi_sio"_s, u"attached ftdi_sio"_s}));
    QCOMPARE(device.boundDriver(), u"ftdi_sio"_s);
}

QTEST_GUILESS_MAIN(tst_XServerRelease)
#include "tst_xserverrelease.moc"
