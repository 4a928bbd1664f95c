// SPDX-License-Identifier: MIT
// The check for programs on the module's serial port where the machine makes it hard: another
// process holds a file of a file system that has stopped answering (a FUSE file system of the
// test's own), or /proc is too slow to be read in time. "öffnen" on the panel and the module check
// on the emulated FT232R answer in time all the same (the test runs under umockdev-wrapper). Each
// row looks at a /proc of the test's own, never at the machine's processes, so that its verdict
// does not depend on how many the machine has or how busy it is.

#include "driver/libftdi/libftdidriver.h"
#include "emulatedft232r.h"
#include "main/tfrm_main.h"
#include "modulecheck.h"
#include "stallingfilesystem.h"
#include "testsupport.h"
#include "toldproblems.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextStream>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class Machine { StalledFileSystem, SlowProc };
enum class Checker { Panel, ModuleCheck };

// What "öffnen" may take at most, as the README promises: about a second.
constexpr qint64 OpenBoundMs = 1000;

// The sentence of a check cut short, as the backend says it.
const QString CutShort =
    u"the FTDI module on USB bus 001, device 002 was opened without a full check of its serial "
    "port [^ ]+/ttyUSB0: the check for programs that have it open stopped after 0.3 s, with "
    "\\d+ of 2000 processes looked at; a program not looked at that has the port open loses it "
    "while the module is open\\."_s;

} // namespace

Q_DECLARE_METATYPE(Machine)
Q_DECLARE_METATYPE(Checker)

class tst_SerialPortScan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void heldFileStalls();
    void checkEndsInTime_data();
    void checkEndsInTime();

private:
    std::unique_ptr<StallingFileSystem> m_fileSystem;
    std::unique_ptr<EmulatedFt232r> m_device;
    // The /proc of the stalled rows: this process (for its mount table) and the file
    // system's holder.
    QTemporaryDir m_proc;
};

void tst_SerialPortScan::initTestCase() {
    setUpTestApplication();
    ORVANT_SKIP_WITHOUT_EMULATED_FT232R();
    m_fileSystem = std::make_unique<StallingFileSystem>();
    if (const QString reason = m_fileSystem->unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    QVERIFY(m_proc.isValid());
    QVERIFY(QFile::link(u"/proc/self"_s, m_proc.filePath(u"self"_s)));
    const QString holder = QString::number(m_fileSystem->holder());
    QVERIFY(QFile::link(u"/proc/"_s + holder, m_proc.filePath(holder)));
}

void tst_SerialPortScan::init() {
    ORVANT_PLUG_IN_EMULATED_FT232R(m_device);
}

void tst_SerialPortScan::cleanup() {
    m_device.reset();
}

void tst_SerialPortScan::cleanupTestCase() {
    m_fileSystem.reset();
}

void tst_SerialPortScan::heldFileStalls() {
    // The fixture is what it stands for: stat() on the held file does not return, not even to
    // SIGKILL (and a scan that followed the holder's descriptor into it would hang with it),
    // until the file system's process has gone. A mount of its own, ended here.
    auto fileSystem = std::make_unique<StallingFileSystem>();
    QVERIFY2(fileSystem->unavailableReason().isEmpty(),
             qPrintable(fileSystem->unavailableReason()));
    QProcess stat;
    stat.setProcessEnvironment(StallingFileSystem::environment());
    stat.start(u"stat"_s, {fileSystem->heldFile()});
    QVERIFY(stat.waitForStarted());
    QVERIFY2(!stat.waitForFinished(300), qPrintable(QString::fromLocal8Bit(stat.readAll())));
    stat.kill();
    QVERIFY(!stat.waitForFinished(100));
    fileSystem.reset();
    QVERIFY(stat.waitForFinished(10000));
}

void tst_SerialPortScan::checkEndsInTime_data() {
    QTest::addColumn<Machine>("machine");
    QTest::addColumn<Checker>("checker");
    QTest::newRow("panel, stalled file system held open")
        << Machine::StalledFileSystem << Checker::Panel;
    QTest::newRow("panel, slow /proc") << Machine::SlowProc << Checker::Panel;
    QTest::newRow("module check, stalled file system held open")
        << Machine::StalledFileSystem << Checker::ModuleCheck;
    QTest::newRow("module check, slow /proc") << Machine::SlowProc << Checker::ModuleCheck;
}

void tst_SerialPortScan::checkEndsInTime() {
    QFETCH(Machine, machine);
    QFETCH(Checker, checker);
    SerialPortUsers::Roots roots = m_device->serialPortRoots();
    // The file system's holder and this process; or a /proc that would take 20 s to read
    // through.
    roots.proc = machine == Machine::SlowProc ? m_fileSystem->slowProc() : m_proc.path();
    const bool cutShort = machine == Machine::SlowProc;
    QElapsedTimer timer;

    if (checker == Checker::Panel) {
        LibftdiDriver driver(roots);
        ToldProblems told(driver);
        TFRM_Main window(told.driver);
        showWindow(window);
        timer.start();
        click(window.but_open);
        const qint64 elapsed = timer.elapsed();
        // The backend keeps the note and tells nobody; the panel tells it.
        if (cutShort)
            QVERIFY2(told.toldOnce(QRegularExpression(u"^orvant-panel: "_s + CutShort)),
                     qPrintable(told.lines.join(u'\n')));
        // Nobody has the port open: it is taken, whether the check was whole or not.
        QCOMPARE(window.ED_state->text(), u"geöffnet"_s);
        QVERIFY2(elapsed < OpenBoundMs, qPrintable(u"öffnen took %1 ms"_s.arg(elapsed)));
        QCOMPARE(driver.openNote().isEmpty(), !cutShort);
        click(window.BUT_discon);
        QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
        return;
    }

    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    ModuleCheck check(outStream, errStream, roots);
    timer.start();
    const int exitCode = check.run(0);
    const qint64 elapsed = timer.elapsed();
    outStream.flush();
    QVERIFY2(exitCode == ModuleCheck::Holds, qPrintable(out + err));
    // The whole check, the open among its steps, within a few seconds; a scan of the slow
    // /proc alone would take 20.
    QVERIFY2(elapsed < 5 * OpenBoundMs, qPrintable(u"the check took %1 ms"_s.arg(elapsed)));
    QCOMPARE(out.contains(QRegularExpression(u"serial port users +not all looked at"_s)), cutShort);
    if (cutShort)
        QVERIFY2(QRegularExpression(u"^orvant-module-check: "_s + CutShort + u"\n$"_s)
                     .match(err)
                     .hasMatch(),
                 qPrintable(err));
    else
        QCOMPARE(err, QString());
}

QTEST_MAIN(tst_SerialPortScan)
#include "tst_serialportscan.moc"
