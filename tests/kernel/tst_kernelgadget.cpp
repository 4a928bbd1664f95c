// SPDX-License-Identifier: MIT
// The panel on a real Linux kernel with an FT232R of our own: ft232r_gadget plays the chip on
// the kernel's gadget side (configfs, FunctionFS, dummy_hcd), so that the same kernel's
// usbcore enumerates it and ftdi_sio binds to it, and the libftdi backend reaches it through
// usbfs and libusb as a module on a desk. Unlike QEMU's chip it takes bit-bang mode and
// answers read-pins, and it can be made to fail. Runs inside the guest that
// scripts/test-kernel.sh boots, after tst_kernelusb, and skips anywhere else.
//
// What the chip saw is asked from the gadget itself (its latch, pins, mode, decoded rate, the
// requests it was sent). The functions run in order on the one gadget; each is a row of the
// leg, and every row that gives the module up checks that ftdi_sio has it again.

#include "kernelleg.h"
#include "main/baudrates.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;
using namespace KernelLeg;

namespace {

// How long one failing transfer may hold the window where no probe runs to measure it by: the
// backend's USB timeout (0.9 s) and the time a command takes through panel_remote's pipes
// under QEMU without KVM, with a wide margin for a loaded host (4.1 s was seen for "Trennen"
// beside two other builds). It stays below a single request of the kernel's probe (5 s); the
// evidence gives the times themselves.
constexpr qint64 OperationBound = 4500;
// How long the program may take to end after its window closed while ftdi_sio is still being
// given a stopped chip back: the kernel's probe (10 s on the gadget, whose requests without
// data dummy_hcd acknowledges; 15 s on a chip), with the same margin.
constexpr qint64 EndBound = 25000;

// The rate an FT232R runs at for a requested rate, from the divisor libftdi sends (3 MHz over
// the rate, in eighths).
int chipRate(int rate) {
    const int eighths = int((24000000LL + rate / 2) / rate);
    return 24000000 / eighths;
}

// ft232r_gadget, driven through its stdin.
class Gadget {
public:
    Gadget() {
        m_process.setProgram(buildDirectory() + u"/tests/ft232r_gadget"_s);
        m_process.setArguments({resultsDirectory() + u"/gadget-requests.log"_s});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~Gadget() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    bool isReady() { return answer() == u"ready"_s; }
    QString command(const QString &line) {
        m_process.write(line.toUtf8() + '\n');
        return answer();
    }
    // One value of the chip's state ("mode", "mask", "latch", "pins", "baud", "latency").
    QString state(const QString &name) {
        const QStringList words = command(u"state"_s).split(u' ');
        const qsizetype at = words.indexOf(name);
        return at >= 0 && at + 1 < words.size() ? words.at(at + 1) : QString();
    }

private:
    QString answer() {
        if (!QTest::qWaitFor([&] { return m_process.canReadLine(); }, Timeout))
            return u"(no answer from the gadget)"_s;
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    QProcess m_process;
};

QString times(const QStringList &taken) {
    return taken.join(u", "_s);
}

} // namespace

class tst_KernelGadget : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void window();
    void baudRates_data();
    void baudRates();
    void writes_data();
    void writes();
    void endings_data();
    void endings();
    void moduleCheck_data();
    void moduleCheck();
    void orvantIo();
    void writeNotTaken();
    void cablePulled();
    void stoppedChip();
    void viewReadsTheChip();
    void secondProgramDuringGiveBack();
    void cleanup();
    void cleanupTestCase();

private:
    // A panel on the gadget, opened, in bit-bang mode with these directions (D7 first).
    std::unique_ptr<Panel> openedPanel(const QString &directions);
    // Closes the window and waits for the program's end and for ftdi_sio to have the chip.
    void closeWindow(Panel &panel);

    std::unique_ptr<Gadget> m_gadget;
    std::unique_ptr<Panel> m_panel;
    qint64 m_healthyCheckTime = 0;
};

void tst_KernelGadget::initTestCase() {
    if (resultsDirectory().isEmpty() || buildDirectory().isEmpty())
        QSKIP("runs only in the guest of scripts/test-kernel.sh (ORVANT_KERNEL_LEG_RESULTS and "
              "ORVANT_KERNEL_LEG_BUILD unset)");
    // QEMU's chip has the same ids: it goes, so that the panel's module is the gadget.
    if (!chipDirectory().isEmpty()) {
        QVERIFY2(askHost(u"unplug"_s), "the host did not answer the unplug request");
        QVERIFY2(QTest::qWaitFor([] { return chipDirectory().isEmpty(); }, Timeout),
                 "QEMU's chip is still in sysfs after device_del");
    }
    m_gadget = std::make_unique<Gadget>();
    QVERIFY2(m_gadget->isReady(), "ft232r_gadget did not come up");
    QVERIFY2(serialPortBack(), qPrintable(sysfsState()));
    const QString chip = chipDirectory();
    const auto attribute = [&](const char *name) {
        return QString::fromUtf8(readAll(chip + QLatin1Char('/') + QLatin1String(name))).trimmed();
    };
    qInfo("evidence: the gadget enumerated as %s:%s bcdDevice %s, '%s' '%s', %s Mbit/s, "
          "ep0 %s bytes; %s; ftdi_sio's probe asked: %s",
          qPrintable(attribute("idVendor")), qPrintable(attribute("idProduct")),
          qPrintable(attribute("bcdDevice")), qPrintable(attribute("manufacturer")),
          qPrintable(attribute("product")), qPrintable(attribute("speed")),
          qPrintable(attribute("bMaxPacketSize0")), qPrintable(sysfsState()),
          qPrintable(m_gadget->command(u"seen"_s)));
    QCOMPARE(attribute("bcdDevice"), u"0600"_s);
    QCOMPARE(attribute("speed"), u"12"_s);
}

std::unique_ptr<Panel> tst_KernelGadget::openedPanel(const QString &directions) {
    auto panel = std::make_unique<Panel>();
    if (!panel->isReady()) {
        qWarning("the program did not come up: %s", qPrintable(panel->standardError()));
        return {};
    }
    if (panel->command(u"öffnen"_s) != u"state: geöffnet"_s ||
        panel->command(u"mode "_s + directions) != u"mode: Mode gesetzt"_s) {
        qWarning("the panel could not open the gadget: %s", qPrintable(panel->standardError()));
        return {};
    }
    return panel;
}

void tst_KernelGadget::closeWindow(Panel &panel) {
    panel.command(u"schließen"_s);
    QCOMPARE(panel.ended(), 0);
    QVERIFY2(serialPortBack(), qPrintable(sysfsState()));
}

// The window on the chip: suchen counts it, öffnen takes it from ftdi_sio (reset and the
// first rate reach the chip), a rate and the bit mode with a mask of D7 and D0 reach it as
// the chip decodes them.
void tst_KernelGadget::window() {
    QVERIFY(m_gadget);
    m_gadget->command(u"seen"_s);
    m_panel = std::make_unique<Panel>();
    QVERIFY2(m_panel->isReady(), qPrintable(m_panel->standardError()));
    QCOMPARE(m_panel->command(u"suchen"_s), u"count: 1"_s);
    QCOMPARE(m_panel->command(u"öffnen"_s), u"state: geöffnet"_s);
    QVERIFY2(QTest::qWaitFor([] { return interfaceDriver() == u"usbfs"_s; }, Timeout),
             qPrintable(sysfsState()));
    const QString opened = m_gadget->command(u"seen"_s);
    qInfo("evidence: open: %s; the chip was sent: %s", qPrintable(sysfsState()),
          qPrintable(opened));
    QVERIFY2(opened.startsWith(u"seen 00 03"_s), qPrintable(opened));
    QCOMPARE(m_panel->command(u"rate 4800"_s), u"baud: 4800"_s);
    QCOMPARE(m_panel->command(u"rate 9600"_s), u"baud: 9600"_s);
    QCOMPARE(m_gadget->state(u"baud"_s), QString::number(chipRate(9600)));
    QCOMPARE(m_panel->command(u"mode EAAAAAAE"_s), u"mode: Mode gesetzt"_s);
    const QString state = m_gadget->command(u"state"_s);
    qInfo("evidence: after 9600 and the bit mode: %s", qPrintable(state));
    QCOMPARE(m_gadget->state(u"mode"_s), u"01"_s);
    QCOMPARE(m_gadget->state(u"mask"_s), u"81"_s);
}

void tst_KernelGadget::baudRates_data() {
    QTest::addColumn<int>("rate");
    for (const std::uint32_t rate : BaudRates)
        QTest::addRow("%u", rate) << int(rate);
}

// Each rate of the list arrives as the divisor an FT232R decodes to the rate it gives, in
// bit-bang mode as in serial mode.
void tst_KernelGadget::baudRates() {
    QFETCH(int, rate);
    QVERIFY(m_panel);
    // From another rate, so that choosing this one is a change.
    const int other = rate == 300 ? 600 : 300;
    QCOMPARE(m_panel->command(u"rate %1"_s.arg(other)), u"baud: %1"_s.arg(other));
    QCOMPARE(m_panel->command(u"rate %1"_s.arg(rate)), u"baud: %1"_s.arg(rate));
    const QString decoded = m_gadget->state(u"baud"_s);
    qInfo("evidence: chosen %d baud, the chip decoded %s baud", rate, qPrintable(decoded));
    QCOMPARE(decoded, QString::number(chipRate(rate)));
}

void tst_KernelGadget::writes_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("latch");
    QTest::addColumn<QString>("pins");
    // D7 and D0 outputs: the inputs read their pull-ups whatever is written.
    QTest::newRow("Alle Ausgänge auf 1") << u"alle1"_s << u"ff"_s << u"ff"_s;
    QTest::newRow("Alle Ausgänge auf 0") << u"alle0"_s << u"00"_s << u"7e"_s;
    QTest::newRow("pattern 10000000") << u"setbit 10000000"_s << u"80"_s << u"fe"_s;
    QTest::newRow("pattern 00000001") << u"setbit 00000001"_s << u"01"_s << u"7f"_s;
    QTest::newRow("pattern 01100110") << u"setbit 01100110"_s << u"66"_s << u"7e"_s;
}

// A write of the window sets the chip's output latch; only the output lines show it.
void tst_KernelGadget::writes() {
    QFETCH(QString, command);
    QFETCH(QString, latch);
    QFETCH(QString, pins);
    QVERIFY(m_panel);
    m_gadget->command(u"received"_s);
    QCOMPARE(m_panel->command(command), u"written"_s);
    QVERIFY(QTest::qWaitFor([&] { return m_gadget->state(u"latch"_s) == latch; }, 5000));
    const QString state = m_gadget->command(u"state"_s);
    const QString received = m_gadget->command(u"received"_s);
    qInfo("evidence: '%s': %s; %s", qPrintable(command), qPrintable(received), qPrintable(state));
    QCOMPARE(received, u"received "_s + latch);
    QCOMPARE(m_gadget->state(u"pins"_s), pins);
}

void tst_KernelGadget::endings_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("Trennen") << u"trennen"_s << 0;
    QTest::newRow("window closed") << u"schließen"_s << 0;
    QTest::newRow("SIGTERM") << QString() << int(SIGTERM);
}

// Every way of letting the chip go gives it back to ftdi_sio.
void tst_KernelGadget::endings() {
    QFETCH(QString, command);
    QFETCH(int, signalNumber);
    if (!m_panel)
        m_panel = openedPanel(u"EEEEEEEE"_s);
    QVERIFY(m_panel);
    QElapsedTimer timer;
    timer.start();
    if (command == u"trennen"_s) {
        QCOMPARE(m_panel->command(command), u"closed"_s);
    } else if (!command.isEmpty()) {
        m_panel->command(command);
        QCOMPARE(m_panel->ended(), 0);
    } else {
        ::kill(pid_t(m_panel->pid()), signalNumber);
        QCOMPARE(m_panel->ended(), 0);
    }
    QVERIFY2(serialPortBack(), qPrintable(sysfsState()));
    qInfo("evidence: after %s: %s, %lld ms", QTest::currentDataTag(), qPrintable(sysfsState()),
          timer.elapsed());
    if (m_panel->isRunning())
        closeWindow(*m_panel);
    m_panel.reset();
}

void tst_KernelGadget::moduleCheck_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("verdicts");
    QTest::newRow("healthy") << QStringList() << 0 << QStringList{u"Result: PASS"_s};
    QTest::newRow("D3 stuck at 0")
        << QStringList{u"stuck 3 0"_s} << 1 << QStringList{u"D3 .*stuck at 0"_s};
    QTest::newRow("D5 stuck at 1")
        << QStringList{u"stuck 5 1"_s} << 1 << QStringList{u"D5 .*stuck at 1"_s};
    QTest::newRow("D1 and D2 shorted")
        << QStringList{u"short 1 2"_s} << 1
        << QStringList{u"D2 .*shorted to D1"_s, u"D1 .*shorted to D2"_s};
    QTest::newRow("read-pins stalled")
        << QStringList{u"stall 0c"_s} << 1 << QStringList{u"reading the pins: FT_IO_ERROR"_s};
    // Each of the 19 reads gives up after the backend's USB timeout.
    QTest::newRow("read-pins never answered")
        << QStringList{u"never 0c"_s} << 1 << QStringList{u"reading the pins: FT_IO_ERROR"_s};
    QTest::newRow("read-pins answered after 1.5 s")
        << QStringList{u"late 0c 1500"_s} << 1 << QStringList{u"reading the pins: FT_IO_ERROR"_s};
    // ftdi_sio's probe asks the latency and the EEPROM; the check's own requests are answered.
    QTest::newRow("ftdi_sio's probe not answered")
        << QStringList{u"never 0a"_s, u"never 90"_s} << 1
        << QStringList{u"Result: FAIL, 1 fault"_s,
                       u"serial driver on interface 0 .*ftdi_sio is still being bound"_s};
}

// The module check as built on the chip: a healthy chip holds; a stuck line and a shorted
// pair are named as such; a read-pins stalled, not answered or answered too late fails its
// rows, each within the USB timeout. Every run gives ftdi_sio back.
void tst_KernelGadget::moduleCheck() {
    QFETCH(QStringList, faults);
    QFETCH(int, exitCode);
    QFETCH(QStringList, verdicts);
    QVERIFY(serialPortBack());
    for (const QString &fault : faults)
        QCOMPARE(m_gadget->command(fault), u"ok"_s);
    QProcess check;
    QElapsedTimer timer;
    timer.start();
    check.start(buildDirectory() + u"/tools/modulecheck/orvant-module-check"_s);
    QVERIFY(check.waitForFinished(Timeout * 4));
    const qint64 time = timer.elapsed();
    const QString table = QString::fromUtf8(check.readAllStandardOutput());
    qInfo("evidence: the module check exited %d in %lld ms:\n%s", check.exitCode(), time,
          qPrintable(table));
    QCOMPARE(check.exitCode(), exitCode);
    // 19 reads that wait for the USB timeout, beside what a healthy run takes.
    if (QByteArray(QTest::currentDataTag()) == "healthy")
        m_healthyCheckTime = time;
    QVERIFY2(time <= m_healthyCheckTime + 19 * OperationBound,
             qPrintable(u"%1 ms, a healthy run %2 ms"_s.arg(time).arg(m_healthyCheckTime)));
    for (const QString &verdict : verdicts)
        QVERIFY2(table.contains(QRegularExpression(verdict)), qPrintable(verdict));
    if (!faults.contains(u"never 0a"_s))
        QVERIFY2(table.contains(u"ftdi_sio bound again"_s),
                 "the serial driver was not bound again");
    QVERIFY2(serialPortBack(), qPrintable(sysfsState()));
}

// orvant-io on the chip, one process a command: a line set in one run reads as set in the
// next, a line not named keeps its direction and level, and ftdi_sio has the chip back after
// every run.
void tst_KernelGadget::orvantIo() {
    QVERIFY(serialPortBack());
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    const auto io = [&](const QStringList &arguments) {
        QProcess program;
        program.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        program.start(buildDirectory() + u"/tools/orvantio/orvant-io"_s, arguments);
        const bool ended = program.waitForFinished(Timeout);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        qInfo("evidence: orvant-io %s: exit %d in %lld ms: %s [stderr: %s]; %s",
              qPrintable(arguments.join(u' ')), ended ? program.exitCode() : -1, timer.elapsed(),
              qPrintable(out.trimmed()),
              qPrintable(QString::fromUtf8(program.readAllStandardError()).trimmed()),
              qPrintable(sysfsState()));
        return ended && program.exitCode() == 0 ? out : QString();
    };
    QVERIFY(!io({u"list"_s}).isEmpty());
    QVERIFY(!io({u"set"_s, u"D6=1"_s}).isEmpty());
    QVERIFY2(serialPortBack(), qPrintable(sysfsState()));
    QVERIFY(!io({u"set"_s, u"D3=1"_s, u"D5=0"_s}).isEmpty());
    QVERIFY2(serialPortBack(), qPrintable(sysfsState()));
    QCOMPARE(io({u"read"_s}), u"0xDF  D7=1 D6=1 D5=0 D4=1 D3=1 D2=1 D1=1 D0=1\n"_s);
    QVERIFY2(serialPortBack(), qPrintable(sysfsState()));
    QCOMPARE(m_gadget->state(u"mask"_s), u"68"_s);
    QCOMPARE(m_gadget->state(u"mode"_s), u"01"_s);
    // The lines inputs again, as the next rows expect the chip.
    QVERIFY(!io({u"set"_s, u"D3=in"_s, u"D5=in"_s, u"D6=in"_s}).isEmpty());
    QVERIFY2(serialPortBack(), qPrintable(sysfsState()));
}

// Bulk OUT not taken: a write holds the window no longer than the backend's USB timeout, and
// once the chip takes data again the next write reaches it.
void tst_KernelGadget::writeNotTaken() {
    std::unique_ptr<Panel> panel = openedPanel(u"EEEEEEEE"_s);
    QVERIFY(panel);
    m_gadget->command(u"received"_s);
    QCOMPARE(m_gadget->command(u"refuse-out"_s), u"ok"_s);
    QCOMPARE(panel->command(u"alle1"_s), u"written"_s);
    const qint64 failedTime = panel->lastTime();
    const QString receivedMeanwhile = m_gadget->command(u"received"_s);
    QCOMPARE(m_gadget->command(u"healthy"_s), u"ok"_s);
    QCOMPARE(panel->command(u"alle0"_s), u"written"_s);
    const qint64 retriedTime = panel->lastTime();
    QVERIFY(QTest::qWaitFor([&] { return m_gadget->state(u"latch"_s) == u"00"_s; }, 5000));
    const QString receivedAfter = m_gadget->command(u"received"_s);
    qInfo("evidence: bulk OUT not taken: 'alle1' %lld ms, the chip %s; taken again: 'alle0' "
          "%lld ms, the chip %s",
          failedTime, qPrintable(receivedMeanwhile), retriedTime, qPrintable(receivedAfter));
    QVERIFY2(failedTime <= OperationBound, qPrintable(u"%1 ms"_s.arg(failedTime)));
    QCOMPARE(receivedMeanwhile, u"received"_s);
    QCOMPARE(receivedAfter, u"received 00"_s);
    closeWindow(*panel);
}

// The cable pulled while the window holds the chip in bit-bang mode: every operation shows
// its failure text and the panel keeps running; plugged in again, suchen, öffnen and the bit
// mode work without a restart.
void tst_KernelGadget::cablePulled() {
    std::unique_ptr<Panel> panel = openedPanel(u"EEEEEEEE"_s);
    QVERIFY(panel);
    QCOMPARE(m_gadget->command(u"unplug"_s), u"ok"_s);
    QVERIFY2(QTest::qWaitFor([] { return chipDirectory().isEmpty(); }, Timeout),
             "the gadget is still in sysfs after its unbind");
    qInfo("evidence: unplugged: %s", qPrintable(sysfsState()));
    QCOMPARE(panel->command(u"alle1"_s), u"written"_s);
    QCOMPARE(panel->command(u"rate 4800"_s), u"baud: Fehler"_s);
    QCOMPARE(panel->command(u"mode EEEEEEEE"_s), u"mode: Fehler!"_s);
    QCOMPARE(panel->command(u"suchen"_s), u"count: 0"_s);
    QCOMPARE(panel->command(u"öffnen"_s), u"state: geschlossen"_s);
    QCOMPARE(panel->command(u"trennen"_s), u"closed"_s);

    QCOMPARE(m_gadget->command(u"plug"_s), u"ok"_s);
    QVERIFY2(serialPortBack(), qPrintable(u"plugged in again: "_s + sysfsState()));
    qInfo("evidence: plugged in again: %s", qPrintable(sysfsState()));
    QCOMPARE(panel->command(u"suchen"_s), u"count: 1"_s);
    QCOMPARE(panel->command(u"öffnen"_s), u"state: geöffnet"_s);
    QCOMPARE(panel->command(u"mode EEEEEEEE"_s), u"mode: Mode gesetzt"_s);
    QCOMPARE(panel->command(u"alle1"_s), u"written"_s);
    QVERIFY(QTest::qWaitFor([&] { return m_gadget->state(u"latch"_s) == u"ff"_s; }, 5000));
    QVERIFY(panel->isRunning());
    closeWindow(*panel);
}

// The chip stops altogether while the window holds it: every operation still answers (the
// transfers end at the backend's timeout); "Trennen" answers while ftdi_sio's probe of the
// stopped chip (some 10 s, two of its reads unanswered) still runs, and so do a second öffnen
// and a count meanwhile, each done at once or refused with its reason; the window closed meanwhile
// ends the program once the give-back is done; and ftdi_sio has the chip again. A second program on
// the stopped chip (dummy_hcd acknowledges its reset and rate) ends as quickly once its window
// closes. Whether the window was held by the probe is decided on the probe itself (no probe
// ended, as the kernel logs it, between a command and its answer); the times are evidence
// only, as a guest slowed by a busy host stretches them without anything waiting.
void tst_KernelGadget::stoppedChip() {
    std::unique_ptr<Panel> panel = openedPanel(u"EEEEEEEE"_s);
    QVERIFY(panel);
    QCOMPARE(m_gadget->command(u"stop"_s), u"ok"_s);
    QStringList taken;
    QStringList afterTheProbe;
    const auto timed = [&](Panel &on, const QString &command) {
        const QString got = on.command(command);
        taken.append(u"'%1' -> '%2' %3 ms"_s.arg(command, got).arg(on.lastTime()));
        return got;
    };
    // During the give-back: the answer comes without waiting for the probe to end.
    const auto duringProbe = [&](Panel &on, const QString &command) {
        const int ended = stoppedProbesEnded();
        const QString got = timed(on, command);
        if (stoppedProbesEnded() != ended)
            afterTheProbe.append(command);
        return got;
    };
    QCOMPARE(timed(*panel, u"alle1"_s), u"written"_s);
    QVERIFY2(!timed(*panel, u"rate 4800"_s).startsWith(u'('), qPrintable(times(taken)));
    QVERIFY2(!timed(*panel, u"mode EEEEAAAA"_s).startsWith(u'('), qPrintable(times(taken)));
    QCOMPARE(timed(*panel, u"suchen"_s), u"count: 1"_s);
    const auto said = [&] { return times(taken) + u"; "_s + panel->standardError(); };
    QVERIFY2(duringProbe(*panel, u"trennen"_s) == u"closed"_s, qPrintable(said()));
    // ftdi_sio's probe now waits for the chip. Whether the kernel holds the module meanwhile
    // is its own affair (the probe of a port may run after the give-back has returned): the
    // window either opens it at once or refuses with the reason, and never waits for it.
    const QString opened = duringProbe(*panel, u"öffnen"_s);
    QVERIFY2(opened == u"state: geschlossen"_s || opened == u"state: geöffnet"_s,
             qPrintable(said()));
    const bool openRefused = opened == u"state: geschlossen"_s;
    QStringList reasons;
    if (openRefused)
        reasons.append(panel->command(u"reason state"_s));
    else
        QVERIFY2(duringProbe(*panel, u"trennen"_s) == u"closed"_s, qPrintable(said()));
    const QString counted = duringProbe(*panel, u"suchen"_s);
    QVERIFY2(counted == u"count: Fehler"_s || counted == u"count: 1"_s, qPrintable(said()));
    const bool countRefused = counted == u"count: Fehler"_s;
    if (countRefused)
        reasons.append(panel->command(u"reason count"_s));
    const QString refusal = panel->standardError().trimmed();
    QElapsedTimer ending;
    ending.start();
    panel->command(u"schließen"_s);
    const int exitCode = panel->ended(EndBound + 5000);
    const qint64 endTime = ending.elapsed();
    const bool back = serialPortBack();
    qInfo("evidence: stopped chip: %s; öffnen during the probe %s, suchen %s; the program said: "
          "%s; it ended %lld ms after its window closed; %s",
          qPrintable(times(taken)), openRefused ? "refused" : "opened at once",
          countRefused ? "refused" : "counted at once", qPrintable(refusal), endTime,
          qPrintable(sysfsState()));
    QVERIFY2(afterTheProbe.isEmpty(),
             qPrintable(u"answered only once ftdi_sio's probe had ended: "_s +
                        afterTheProbe.join(u", "_s) + u"; "_s + times(taken)));
    // A refusal says why, and what to do.
    if (openRefused || countRefused)
        QVERIFY2(refusal.contains(u"is still being given back to the kernel's serial driver"_s),
                 qPrintable(refusal));
    if (openRefused)
        QVERIFY2(refusal.contains(u"press \"öffnen\" again"_s), qPrintable(refusal));
    if (countRefused)
        QVERIFY2(refusal.contains(u"press \"suchen\" again"_s), qPrintable(refusal));
    // The fields' tool tips tell it as the lines on stderr do, in the window's German.
    for (const QString &reason : std::as_const(reasons))
        QVERIFY2(reason.contains(u"wird noch an den seriellen Treiber des Kernels (ftdi_sio) "
                                 "zurückgegeben"_s),
                 qPrintable(reason));
    QCOMPARE(exitCode, 0);
    QVERIFY2(endTime <= EndBound, qPrintable(u"%1 ms"_s.arg(endTime)));
    QVERIFY2(back, qPrintable(sysfsState()));

    taken.clear();
    Panel second;
    QVERIFY2(second.isReady(), qPrintable(second.standardError()));
    QVERIFY2(!timed(second, u"öffnen"_s).startsWith(u'('), qPrintable(times(taken)));
    QVERIFY2(!timed(second, u"alle0"_s).startsWith(u'('), qPrintable(times(taken)));
    ending.restart();
    second.command(u"schließen"_s);
    QCOMPARE(second.ended(EndBound + 5000), 0);
    const qint64 secondEnd = ending.elapsed();
    QVERIFY2(serialPortBack(), qPrintable(sysfsState()));
    qInfo("evidence: stopped chip, a second program: %s; it ended %lld ms after its window "
          "closed; %s",
          qPrintable(times(taken)), secondEnd, qPrintable(sysfsState()));
    QVERIFY2(secondEnd <= EndBound, qPrintable(u"%1 ms"_s.arg(secondEnd)));
}

// With --view the panel shows the chip's lines as FT_GetBitMode reads them through the kernel:
// the outputs as set, an input as held outside (D2 low), the others through their pull-ups.
void tst_KernelGadget::viewReadsTheChip() {
    Panel panel(0, {}, {u"--view"_s});
    QVERIFY2(panel.isReady(), qPrintable(panel.standardError()));
    QCOMPARE(panel.command(u"lamps"_s), u"lamps: --------"_s);
    QCOMPARE(panel.command(u"öffnen"_s), u"state: geöffnet"_s);
    QCOMPARE(panel.command(u"mode EEEEAAAA"_s), u"mode: Mode gesetzt"_s);
    QCOMPARE(m_gadget->command(u"stuck 2 0"_s), u"ok"_s);
    QCOMPARE(panel.command(u"setbit 10100000"_s), u"written"_s);
    QString lamps;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     lamps = panel.command(u"lamps"_s);
                     return lamps == u"lamps: 10101011"_s;
                 },
                 Timeout),
             qPrintable(lamps + u", the chip: "_s + m_gadget->command(u"state"_s)));
    qInfo("evidence: the view after setbit 10100000 with D2 held low: %s; the chip: %s",
          qPrintable(lamps), qPrintable(m_gadget->command(u"state"_s)));
    QCOMPARE(m_gadget->command(u"healthy"_s), u"ok"_s);
    closeWindow(panel);
}

// A program's give-back to ftdi_sio on the stopped chip, whose probe takes some 10 s: a second
// program's "suchen" and "öffnen" sent meanwhile do not wait for the probe to end (no probe
// ends, as the kernel logs it, between a command and its answer); each is done at once or
// refused with the reason, which names the serial driver; and each program ends once its
// window has closed. A command sent after the probe has ended, as a guest slowed by a busy
// host may send it, has nothing to wait for: its answer is evidence only, as are the times.
void tst_KernelGadget::secondProgramDuringGiveBack() {
    std::unique_ptr<Panel> first = openedPanel(u"EEEEEEEE"_s);
    QVERIFY(first);
    QCOMPARE(m_gadget->command(u"stop"_s), u"ok"_s);
    const int endedBefore = stoppedProbesEnded();
    QVERIFY2(endedBefore >= 0, "/dev/kmsg cannot be read");
    QCOMPARE(first->command(u"trennen"_s), u"closed"_s);
    // ftdi_sio's probe now waits for the chip.
    Panel second;
    QVERIFY2(second.isReady(), qPrintable(second.standardError()));
    QStringList taken;
    QStringList faults;
    const std::pair<QString, QString> commands[] = {{u"suchen"_s, u"count: Fehler"_s},
                                                    {u"öffnen"_s, u"state: geschlossen"_s}};
    for (const auto &[command, refused] : commands) {
        const int ended = stoppedProbesEnded();
        const bool probing = ended == endedBefore;
        const qsizetype before = second.standardError().size();
        const QString got = second.command(command);
        const QString said = second.standardError().mid(before);
        taken.append(u"'%1' -> '%2' %3 ms, sent %4 the probe"_s.arg(command, got)
                         .arg(second.lastTime())
                         .arg(probing ? u"during"_s : u"after"_s));
        if (got.startsWith(u'('))
            faults.append(command + u" not answered"_s);
        else if (probing && stoppedProbesEnded() != ended)
            faults.append(command + u" answered only once the probe had ended"_s);
        else if (got == refused && !said.contains(u"ftdi_sio"_s))
            faults.append(command + u" refused without the reason"_s);
    }
    qInfo("evidence: a second program during the first one's give-back to the stopped chip: "
          "%s; it said: %s",
          qPrintable(times(taken)), qPrintable(second.standardError().trimmed()));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u", "_s) + u"; "_s + times(taken)));
    second.command(u"schließen"_s);
    first->command(u"schließen"_s);
    QCOMPARE(second.ended(EndBound + 5000), 0);
    QCOMPARE(first->ended(EndBound + 5000), 0);
    QVERIFY2(serialPortBack(), qPrintable(sysfsState()));
}

void tst_KernelGadget::cleanup() {
    if (m_gadget)
        m_gadget->command(u"healthy"_s);
}

void tst_KernelGadget::cleanupTestCase() {
    m_panel.reset();
    m_gadget.reset();
}

QTEST_GUILESS_MAIN(tst_KernelGadget)
#include "tst_kernelgadget.moc"
