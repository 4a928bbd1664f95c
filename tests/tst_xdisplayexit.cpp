// SPDX-License-Identifier: MIT
// The program on a real X server (Xvfb), as a desktop user starts it, ended as the user ends
// it: its exit code is 0. In the sanitizer build this is also the leak check of a run on an
// X display, where Qt's xcb platform brings in libraries (D-Bus among them) that the
// offscreen tests never load; what they keep for themselves is in tests/lsan.supp, and any
// other leak makes LeakSanitizer end the program with a non-zero code.

#include "childsignals.h"
#include "processwatch.h"
#include "xvfbserver.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

class tst_XDisplayExit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void endsWithZero_data();
    void endsWithZero();

private:
    std::unique_ptr<XvfbServer> m_server;
};

namespace {

QString report(QProcess &process) {
    return u"exit status %1, code %2\nstderr:\n%3"_s.arg(int(process.exitStatus()))
        .arg(process.exitCode())
        .arg(QString::fromLocal8Bit(process.readAllStandardError()));
}

} // namespace

void tst_XDisplayExit::initTestCase() {
    if (qEnvironmentVariableIsEmpty("ORVANT_PANEL_BINARY"))
        QSKIP("ORVANT_PANEL_BINARY is not set: run through ctest");
    if (const QString missing = XvfbServer::missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
}

void tst_XDisplayExit::init() {
    m_server = std::make_unique<XvfbServer>(u"1024x768x24"_s);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
}

void tst_XDisplayExit::cleanup() {
    m_server.reset();
}

void tst_XDisplayExit::endsWithZero_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("signalNumber");
    // With the window "Virtuelles Modul" beside the main one, and the main window alone.
    QTest::newRow("simulated, SIGTERM")
        << QStringList{u"--driver"_s, u"simulated"_s} << int(SIGTERM);
    QTest::newRow("simulated, SIGHUP (the session ends)")
        << QStringList{u"--driver"_s, u"simulated"_s} << int(SIGHUP);
    QTest::newRow("libftdi, SIGINT") << QStringList{u"--driver"_s, u"libftdi"_s} << int(SIGINT);
}

void tst_XDisplayExit::endsWithZero() {
    QFETCH(QStringList, arguments);
    QFETCH(int, signalNumber);
    QProcess program;
    program.setProcessEnvironment(m_server->clientEnvironment());
    // The signals as a terminal leaves them, whatever this test inherited.
    program.setChildProcessModifier(resetSignalsInChild);
    program.start(qEnvironmentVariable("ORVANT_PANEL_BINARY"), arguments);
    QVERIFY(program.waitForStarted());
    // Idle in poll() alone is not enough on X: the main thread also waits in poll() for the X
    // server's replies while the application is made, before the handlers are in place.
    const qint64 pid = program.processId();
    QVERIFY2(QTest::qWaitFor(
                 [pid] {
                     return ProcessWatch::catchesSignals(pid, {SIGTERM, SIGINT, SIGHUP}) &&
                            ProcessWatch::idlesInPoll(pid);
                 },
                 20000),
             qPrintable(report(program)));

    ::kill(pid_t(program.processId()), signalNumber);
    QVERIFY2(program.waitForFinished(30000), "the program did not end");
    const QString outcome = report(program);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, qPrintable(outcome));
    QVERIFY2(!outcome.contains(u"LeakSanitizer"_s), qPrintable(outcome));
}

QTEST_GUILESS_MAIN(tst_XDisplayExit)
#include "tst_xdisplayexit.moc"
