// SPDX-License-Identifier: MIT
// The program on Wayland with a module open on the libftdi backend, against an FT232R
// emulated with umockdev, when the compositor goes away (it crashed, or the session ended
// under it): Qt's Wayland platform ends the program with _exit(), past the event loop, the
// window and every exit handler, and the module must still be given back, the kernel's
// serial driver attached again (the program's watcher does it). The compositor is a Weston of
// the test's own, nested in an Xvfb of its own.

#include "emulatedft232r.h"
#include "processwatch.h"
#include "xvfbserver.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_WaylandRelease : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void compositorGone();
};

namespace {

// Waits for the next line a program prints on stdout.
QString nextLine(QProcess &program, int timeoutMs = 30000) {
    [[maybe_unused]] const bool ready = QTest::qWaitFor(
        [&] { return program.canReadLine() || program.state() != QProcess::Running; }, timeoutMs);
    return QString::fromUtf8(program.readLine()).trimmed();
}

// The environment of a program outside the emulation: the servers need none of its devices.
QProcessEnvironment outsideTheEmulation() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"LD_PRELOAD"_s);
    environment.remove(u"UMOCKDEV_DIR"_s);
    return environment;
}

} // namespace

void tst_WaylandRelease::initTestCase() {
    ORVANT_SKIP_WITHOUT_EMULATED_FT232R();
    if (const QString missing = XvfbServer::missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    if (QStandardPaths::findExecutable(u"weston"_s).isEmpty())
        QSKIP("Weston (Debian package weston) is needed for a compositor that goes away");
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platforms"_s);
    if (platforms.entryList({u"*qwayland*"_s}).isEmpty())
        QSKIP("Qt's wayland platform plugin (Debian package qt6-wayland) is needed");
}

void tst_WaylandRelease::compositorGone() {
    const EmulatedFt232r device;
    QVERIFY2(device.isValid(), qPrintable(device.error()));
    XvfbServer server(u"800x600x24"_s, outsideTheEmulation());
    QVERIFY2(server.isRunning(), qPrintable(server.error()));

    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
    const QString socket = u"orvant-release"_s;
    QProcessEnvironment compositorEnvironment = outsideTheEmulation();
    compositorEnvironment.insert(u"DISPLAY"_s, server.display());
    compositorEnvironment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    compositorEnvironment.remove(u"WAYLAND_DISPLAY"_s);
    QProcess compositor;
    compositor.setProcessEnvironment(compositorEnvironment);
    compositor.setProcessChannelMode(QProcess::MergedChannels);
    compositor.start(QStandardPaths::findExecutable(u"weston"_s),
                     {u"--backend=x11-backend.so"_s, u"--socket="_s + socket, u"--use-pixman"_s,
                      u"--width=640"_s, u"--height=480"_s, u"--idle-time=0"_s});
    QVERIFY(compositor.waitForStarted());
    const QString socketPath = runtime.path() + u'/' + socket;
    QVERIFY2(
        QTest::qWaitFor(
            [&] { return QFile::exists(socketPath) || compositor.state() != QProcess::Running; },
            30000) &&
            QFile::exists(socketPath),
        compositor.readAll().constData());

    // The program on that compositor, inside the emulation.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.insert(u"WAYLAND_DISPLAY"_s, socket);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QString::fromLocal8Bit(ORVANT_PANEL_REMOTE), {u"--driver"_s, u"libftdi"_s});
    QVERIFY(program.waitForStarted());
    QCOMPARE(nextLine(program), u"ready"_s);
    program.write("öffnen\n");
    QCOMPARE(nextLine(program), u"state: geöffnet"_s);
    QVERIFY(device.isClaimed());
    QVERIFY(ProcessWatch::waitUntilIdle(program.processId()));

    compositor.kill();
    QVERIFY(compositor.waitForFinished(10000));
    QVERIFY2(program.waitForFinished(20000), "the program did not end");
    // Qt's own way out, which runs nothing of the program's.
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(err.contains(u"The Wayland connection broke"_s), qPrintable(err));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() != 0, qPrintable(err));
    // Given back once, soon after the end, and the serial driver back.
    QTRY_VERIFY_WITH_TIMEOUT(device.boundDriver() == u"ftdi_sio"_s, 10000);
    QVERIFY(!device.isClaimed());
    QCOMPARE(device.driverEvents(), (QStringList{u"detached ftdi_sio"_s, u"attached ftdi_sio"_s}));
}

QTEST_GUILESS_MAIN(tst_WaylandRelease)
#include "tst_waylandrelease.moc"
