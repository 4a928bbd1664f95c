// SPDX-License-Identifier: MIT
// The shipped program from the outside: it does nothing the user did not ask for, whatever
// its environment holds, and SIGTERM, SIGINT and SIGHUP end it as closing its window does.

#include "childsignals.h"
#include "processwatch.h"
#include "toolrun.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString programPath() {
    return qEnvironmentVariable("ORVANT_PANEL_BINARY");
}

// The program on the offscreen platform, with the signals handled as by default whatever this
// test inherited, but for ignoredSignals, which it inherits ignored.
std::unique_ptr<QProcess> startProgram(const QStringList &arguments,
                                       const QProcessEnvironment &environment,
                                       const QList<int> &ignoredSignals = {}) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setChildProcessModifier([ignoredSignals] {
        resetSignalsInChild();
        for (int number : ignoredSignals)
            std::signal(number, SIG_IGN);
    });
    process->start(programPath(), arguments);
    return process;
}

QProcessEnvironment offscreen() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return environment;
}

QString report(QProcess &process) {
    return u"exit status %1, code %2\nstderr:\n%3"_s.arg(int(process.exitStatus()))
        .arg(process.exitCode())
        .arg(QString::fromLocal8Bit(process.readAllStandardError()));
}

} // namespace

class tst_Lifecycle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void nothingWithoutTheUser_data();
    void nothingWithoutTheUser();
    void signalEndsTheProgram_data();
    void signalEndsTheProgram();
    void ignoredSignalStaysIgnored();
    void quietInTheUsersLocale_data();
    void quietInTheUsersLocale();
    void binaryNamesNoVariableOfItsOwn();
};

void tst_Lifecycle::initTestCase() {
    if (programPath().isEmpty())
        QSKIP("ORVANT_PANEL_BINARY is not set: run through ctest");
    if (!QFile::exists(u"/proc/self/wchan"_s))
        QSKIP("needs Linux's /proc to see when the program is ready");
}

void tst_Lifecycle::nothingWithoutTheUser_data() {
    QTest::addColumn<QStringList>("arguments");
    // The default driver is the hardware one on a Linux build with libftdi.
    QTest::newRow("default driver") << QStringList{u"--trace"_s};
    QTest::newRow("simulated") << QStringList{u"--trace"_s, u"--driver"_s, u"simulated"_s};
    QTest::newRow("d2xx") << QStringList{u"--trace"_s, u"--driver"_s, u"d2xx"_s};
}

void tst_Lifecycle::nothingWithoutTheUser() {
    // Variables that a test hook in the program would read, to drive a module and take
    // pictures by itself or to quit after its first paint: the program must not heed them.
    QFETCH(QStringList, arguments);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString pictures = folder.filePath(u"pictures"_s);
    QProcessEnvironment environment = offscreen();
    environment.insert(u"ORVANT_PANEL_SCREENSHOT_DIR"_s, pictures);
    environment.insert(u"ORVANT_PANEL_STARTUP_PROBE"_s, u"1"_s);
    const auto program = startProgram(arguments, environment);
    QVERIFY(program->waitForStarted());

    QVERIFY2(ProcessWatch::waitUntilIdle(program->processId()), qPrintable(report(*program)));
    // Time for anything that would run from the event loop by itself.
    QTest::qWait(500);
    QVERIFY2(program->state() == QProcess::Running, qPrintable(report(*program)));
    QVERIFY(!QFile::exists(pictures));

    // Ended from outside, it ends normally, still without a driver call.
    ::kill(pid_t(program->processId()), SIGTERM);
    QVERIFY(program->waitForFinished(20000));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    const QString err = QString::fromLocal8Bit(program->readAllStandardError());
    QVERIFY2(!err.contains(u"FT_"_s), qPrintable(err));
    QCOMPARE(program->readAllStandardOutput(), QByteArray());
    QVERIFY(!QFile::exists(pictures));
}

void tst_Lifecycle::signalEndsTheProgram_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_Lifecycle::signalEndsTheProgram() {
    QFETCH(int, number);
    const auto program = startProgram({u"--driver"_s, u"simulated"_s}, offscreen());
    QVERIFY(program->waitForStarted());
    QVERIFY2(ProcessWatch::waitUntilIdle(program->processId()), qPrintable(report(*program)));
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(program->processId()), number);
    QVERIFY2(program->waitForFinished(20000), "the program did not end");
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    // At once: nothing is left to wait for.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
}

void tst_Lifecycle::ignoredSignalStaysIgnored() {
    // As under nohup: a hang-up the program was started to ignore does not end it.
    const auto program = startProgram({u"--driver"_s, u"simulated"_s}, offscreen(), {SIGHUP});
    QVERIFY(program->waitForStarted());
    QVERIFY2(ProcessWatch::waitUntilIdle(program->processId()), qPrintable(report(*program)));
    QVERIFY(ProcessWatch::catchesSignals(program->processId(), {SIGTERM}));
    QVERIFY(!ProcessWatch::catchesSignals(program->processId(), {SIGHUP}));
    ::kill(pid_t(program->processId()), SIGHUP);
    QVERIFY(!program->waitForFinished(500));
    ::kill(pid_t(program->processId()), SIGTERM);
    QVERIFY(program->waitForFinished(20000));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
}

void tst_Lifecycle::quietInTheUsersLocale_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    // A bare environment (a service, a fresh container) is in the C locale.
    QTest::newRow("none set") << QString() << QString();
    QTest::newRow("LC_ALL=C") << u"LC_ALL"_s << u"C"_s;
    QTest::newRow("LANG=POSIX") << u"LANG"_s << u"POSIX"_s;
    QTest::newRow("LC_CTYPE=C") << u"LC_CTYPE"_s << u"C"_s;
    QTest::newRow("LANG=C.UTF-8") << u"LANG"_s << u"C.UTF-8"_s;
}

void tst_Lifecycle::quietInTheUsersLocale() {
    // Started and ended, the program says nothing of the locale on stderr; in the C locale
    // Qt would warn in four lines that it switches to UTF-8. (The offscreen platform's own
    // notes, "This plugin does not support raise()", are Qt's and stay.)
    QFETCH(QString, variable);
    QFETCH(QString, value);
    const auto program =
        startProgram({u"--driver"_s, u"simulated"_s}, withLocale(offscreen(), variable, value));
    QVERIFY(program->waitForStarted());
    // Not through report(), which would take the output this test reads.
    QVERIFY(ProcessWatch::waitUntilIdle(program->processId()));
    ::kill(pid_t(program->processId()), SIGTERM);
    QVERIFY(program->waitForFinished(20000));
    QCOMPARE(program->exitCode(), 0);
    const QString err = QString::fromUtf8(program->readAllStandardError());
    QVERIFY2(!err.contains(u"locale"_s, Qt::CaseInsensitive), qPrintable(err));
}

void tst_Lifecycle::binaryNamesNoVariableOfItsOwn() {
    // The program reads no environment variable of its own, so no such name is in its file.
    QFile binary(programPath());
    QVERIFY2(binary.open(QIODevice::ReadOnly), qPrintable(binary.errorString()));
    const QByteArray contents = binary.readAll();
    QVERIFY(contents.size() > 100000);
    const qsizetype at = contents.indexOf("ORVANT_PANEL_");
    QVERIFY2(at < 0, contents.mid(at, 60).constData());
}

QTEST_GUILESS_MAIN(tst_Lifecycle)
#include "tst_lifecycle.moc"
