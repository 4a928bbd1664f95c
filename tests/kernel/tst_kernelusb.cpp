// SPDX-License-Identifier: MIT
// The panel on a real Linux kernel: its libftdi backend, window and module check against the
// kernel's USB stack and ftdi_sio, with the USB serial chip (an FT232BM, 0403:6001) that QEMU
// emulates. Runs inside the guest that scripts/test-kernel.sh boots, and skips anywhere else.
//
// The window is the program's own, started through its start-up by panel_remote and clicked
// there. What the chip received is judged from QEMU's own record, outside the guest: the bytes
// of its bulk OUT endpoint (a file) and the rate it decoded from each baud divisor (its trace).
// The functions run in order on the one chip; each is a row of the leg.

#include "kernelleg.h"
#include "main/baudrates.h"

#include <QDir>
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

// What QEMU's chip passed on from its bulk OUT endpoint, from the start.
QByteArray chipBytes() {
    return readAll(resultsDirectory() + u"/chip-out.bin"_s);
}

// The rates QEMU decoded from the divisors the chip was given, in order.
QList<int> decodedRates() {
    static const QRegularExpression line(u"usb_serial_set_baud .*baud rate (\\d+)"_s);
    QList<int> rates;
    const QString log = QString::fromUtf8(readAll(resultsDirectory() + u"/qemu.log"_s));
    for (auto match = line.globalMatch(log); match.hasNext();)
        rates.append(match.next().captured(1).toInt());
    return rates;
}

// The rate the chip runs at for a requested rate: its divisor is 3 MHz over the rate, in
// eighths, and QEMU computes the rate back from the divisor as the chip does.
int chipRate(int rate) {
    const int eighths = int((24000000LL + rate / 2) / rate);
    return 24000000 / eighths;
}

// Whether bytes reach the chip after `before`, exactly `expected`.
QString newChipBytes(qsizetype before, const QByteArray &expected) {
    const bool arrived =
        QTest::qWaitFor([&] { return chipBytes().size() >= before + expected.size(); }, 5000);
    Q_UNUSED(arrived); // what came, or did not, is compared below
    // A moment more, so that a byte too many is seen as well.
    QTest::qWait(200);
    const QByteArray received = chipBytes().mid(before);
    if (received == expected)
        return {};
    return u"the chip received %1, expected %2"_s.arg(QString::fromLatin1(received.toHex(' ')),
                                                      QString::fromLatin1(expected.toHex(' ')));
}

} // namespace

class tst_KernelUsb : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void countAndOpen();
    void baudRates_data();
    void baudRates();
    void bitModeIsTheChipsLimit();
    void writes_data();
    void writes();
    void secondProgramRefused();
    void endings_data();
    void endings();
    void noPermission();
    void serialPortInUse();
    void unplugWhileOpen();
    void moduleCheck();
    void cleanupTestCase();

private:
    std::unique_ptr<Panel> m_panel;
};

void tst_KernelUsb::initTestCase() {
    if (resultsDirectory().isEmpty() || buildDirectory().isEmpty())
        QSKIP("runs only in the guest of scripts/test-kernel.sh (ORVANT_KERNEL_LEG_RESULTS and "
              "ORVANT_KERNEL_LEG_BUILD unset)");
    QVERIFY2(!chipDirectory().isEmpty(), "no FTDI chip 0403:6001 in /sys/bus/usb/devices");
    QVERIFY2(serialPortBack(), qPrintable(sysfsState()));
    qInfo("chip %s, %s", qPrintable(chipDirectory()), qPrintable(sysfsState()));
}

// "suchen" counts the chip; "öffnen" takes its interface from ftdi_sio (usbfs holds it) and
// its tty goes away.
void tst_KernelUsb::countAndOpen() {
    m_panel = std::make_unique<Panel>();
    QVERIFY2(m_panel->isReady(), qPrintable(m_panel->standardError()));
    QCOMPARE(m_panel->command(u"suchen"_s), u"count: 1"_s);
    QCOMPARE(m_panel->command(u"öffnen"_s), u"state: geöffnet"_s);
    QVERIFY2(QTest::qWaitFor([] { return interfaceDriver() == u"usbfs"_s; }, Timeout),
             qPrintable(sysfsState()));
    QVERIFY2(ttyNodes().isEmpty(), qPrintable(sysfsState()));
    qInfo("evidence: open: %s", qPrintable(sysfsState()));
}

void tst_KernelUsb::baudRates_data() {
    QTest::addColumn<int>("rate");
    for (const std::uint32_t rate : BaudRates)
        QTest::addRow("%u", rate) << int(rate);
}

// Each rate of the list, chosen in the window, arrives at the chip as its divisor, and QEMU
// decodes the rate that divisor gives.
void tst_KernelUsb::baudRates() {
    QFETCH(int, rate);
    QVERIFY(m_panel);
    const qsizetype before = decodedRates().size();
    QCOMPARE(m_panel->command(u"rate %1"_s.arg(rate)), u"baud: %1"_s.arg(rate));
    QVERIFY2(QTest::qWaitFor([&] { return decodedRates().size() > before; }, 5000),
             "QEMU decoded no baud divisor");
    const QList<int> decoded = decodedRates().mid(before);
    QCOMPARE(decoded.size(), 1);
    qInfo("evidence: chosen %d baud, QEMU decoded %d baud from the divisor", rate, decoded.first());
    QCOMPARE(decoded.first(), chipRate(rate));
}

// QEMU's chip stalls the bit-mode request, which it does not know: the window says so. A real
// FT232R takes it; this is the emulation's limit.
void tst_KernelUsb::bitModeIsTheChipsLimit() {
    QVERIFY(m_panel);
    QCOMPARE(m_panel->command(u"mode EEEEEEEE"_s), u"mode: Fehler!"_s);
    QCOMPARE(m_panel->command(u"rate 9600"_s), u"baud: 9600"_s);
}

void tst_KernelUsb::writes_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("levels");
    QTest::newRow("all 1") << u"alle1"_s << QByteArray("\xff", 1);
    QTest::newRow("all 0") << u"alle0"_s << QByteArray("\x00", 1);
    QTest::newRow("pattern 10100101") << u"setbit 10100101"_s << QByteArray("\xa5", 1);
    QTest::newRow("pattern 01000010") << u"setbit 01000010"_s << QByteArray("\x42", 1);
}

// A write of the window reaches the chip's bulk OUT endpoint byte for byte.
void tst_KernelUsb::writes() {
    QFETCH(QString, command);
    QFETCH(QByteArray, levels);
    QVERIFY(m_panel);
    const qsizetype before = chipBytes().size();
    QCOMPARE(m_panel->command(command), u"written"_s);
    const QString wrong = newChipBytes(before, levels);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    qInfo("evidence: '%s' reached the chip as %s", qPrintable(command), levels.toHex().constData());
}

// A second program on the module is refused with its line on stderr; the first keeps it.
void tst_KernelUsb::secondProgramRefused() {
    QVERIFY(m_panel);
    Panel second;
    QVERIFY2(second.isReady(), qPrintable(second.standardError()));
    QCOMPARE(second.command(u"öffnen"_s), u"state: geschlossen"_s);
    const QString line = second.standardError().trimmed();
    qInfo("evidence: the second program said: %s", qPrintable(line));
    QVERIFY2(line.contains(u"is in use: another program has claimed it"_s), qPrintable(line));
    QCOMPARE(interfaceDriver(), u"usbfs"_s);
    const qsizetype before = chipBytes().size();
    QCOMPARE(m_panel->command(u"setbit 00111100"_s), u"written"_s);
    const QString wrong = newChipBytes(before, "\x3c");
    QVERIFY2(wrong.isEmpty(), qPrintable(u"the first program after the refusal: "_s + wrong));
    second.command(u"schließen"_s);
    QCOMPARE(second.ended(), 0);
}

void tst_KernelUsb::endings_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("Trennen") << u"trennen"_s << 0;
    QTest::newRow("window closed") << u"schließen"_s << 0;
    QTest::newRow("SIGTERM") << QString() << int(SIGTERM);
    QTest::newRow("SIGINT") << QString() << int(SIGINT);
    QTest::newRow("SIGHUP") << QString() << int(SIGHUP);
    // Nothing of the program runs: its watcher gives the module back.
    QTest::newRow("SIGKILL") << QString() << int(SIGKILL);
}

// Every way of letting the module go gives the interface back to ftdi_sio, and its serial
// port comes back under the same name.
void tst_KernelUsb::endings() {
    QFETCH(QString, command);
    QFETCH(int, signalNumber);
    // The first row ends the panel that the rows before opened.
    if (!m_panel) {
        m_panel = std::make_unique<Panel>();
        QVERIFY2(m_panel->isReady(), qPrintable(m_panel->standardError()));
        QCOMPARE(m_panel->command(u"öffnen"_s), u"state: geöffnet"_s);
    }
    QVERIFY2(QTest::qWaitFor([] { return interfaceDriver() == u"usbfs"_s; }, Timeout),
             qPrintable(sysfsState()));
    if (command == u"trennen"_s) {
        QCOMPARE(m_panel->command(command), u"closed"_s);
    } else if (!command.isEmpty()) {
        m_panel->command(command);
        QCOMPARE(m_panel->ended(), 0);
    } else {
        ::kill(pid_t(m_panel->pid()), signalNumber);
        QCOMPARE(m_panel->ended(), signalNumber == SIGKILL ? -1 : 0);
    }
    QVERIFY2(serialPortBack(), qPrintable(sysfsState()));
    qInfo("evidence: after %s: %s", QTest::currentDataTag(), qPrintable(sysfsState()));
    if (m_panel->isRunning()) {
        m_panel->command(u"schließen"_s);
        QCOMPARE(m_panel->ended(), 0);
    }
    m_panel.reset();
}

// A user who may not open the device node gets the line that names the udev rule. The user
// runs a copy of the program in a folder of its own: the checkout may lie in a home that only
// its owner can enter (mode 0700, as Debian's adduser makes it, and /root).
void tst_KernelUsb::noPermission() {
    constexpr uid_t Nobody = 65534;
    QTemporaryDir folder(QDir::tempPath() + u"/panel-for-nobody-XXXXXX"_s);
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(u"panel_remote"_s);
    QVERIFY(QFile::copy(buildDirectory() + u"/tests/panel_remote"_s, program));
    const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(folder.path(), readable) &&
            QFile::setPermissions(program, readable));
    Panel panel(Nobody, program);
    QVERIFY2(panel.isReady(), qPrintable(panel.standardError()));
    QCOMPARE(panel.command(u"suchen"_s), u"count: 1"_s);
    QCOMPARE(panel.command(u"öffnen"_s), u"state: geschlossen"_s);
    const QString line = panel.standardError().trimmed();
    qInfo("evidence: as user nobody: %s", qPrintable(line));
    QVERIFY2(line.contains(u"no permission to open the FTDI module"_s) &&
                 line.contains(u"60-orvant-panel.rules"_s),
             qPrintable(line));
    QCOMPARE(interfaceDriver(), u"ftdi_sio"_s);
    panel.command(u"schließen"_s);
    QCOMPARE(panel.ended(), 0);
}

// A program with the serial port open keeps it: the panel and the module check refuse the
// module and name the port and the program, the program can still write through its port,
// and once it has closed the port "öffnen" works.
void tst_KernelUsb::serialPortInUse() {
    QVERIFY(serialPortBack());
    QProcess holder;
    holder.start(u"/bin/sh"_s, {u"-c"_s, u"exec 3<>/dev/ttyUSB0 && echo holding && read line && "
                                         "printf HELD >&3 && echo wrote && read line"_s});
    QVERIFY(QTest::qWaitFor([&] { return holder.canReadLine(); }, Timeout));
    QCOMPARE(holder.readLine().trimmed(), "holding");
    const QString holderName = u"sh (pid %1)"_s.arg(holder.processId());

    Panel panel;
    QVERIFY2(panel.isReady(), qPrintable(panel.standardError()));
    QCOMPARE(panel.command(u"öffnen"_s), u"state: geschlossen"_s);
    const QString line = panel.standardError().trimmed();
    qInfo("evidence: the panel said: %s", qPrintable(line));
    QVERIFY2(line.contains(u"the serial port /dev/ttyUSB0 of the FTDI module"_s) &&
                 line.contains(u"is open in "_s + holderName) &&
                 line.contains(u"close it there first"_s),
             qPrintable(line));
    QVERIFY2(serialPortBack(), qPrintable(u"the holder lost its port: "_s + sysfsState()));

    QProcess check;
    check.start(buildDirectory() + u"/tools/modulecheck/orvant-module-check"_s);
    QVERIFY(check.waitForFinished(Timeout));
    const QString said = QString::fromUtf8(check.readAllStandardError()).trimmed();
    qInfo("evidence: the module check exited %d: %s", check.exitCode(), qPrintable(said));
    QCOMPARE(check.exitCode(), 2);
    QVERIFY2(said.contains(u"the serial port /dev/ttyUSB0"_s) && said.contains(holderName),
             qPrintable(said));
    QVERIFY2(serialPortBack(), qPrintable(u"the holder lost its port: "_s + sysfsState()));

    const qsizetype before = chipBytes().size();
    holder.write("\n");
    QVERIFY(QTest::qWaitFor([&] { return holder.canReadLine(); }, Timeout));
    QCOMPARE(holder.readLine().trimmed(), "wrote");
    const QString wrong = newChipBytes(before, "HELD");
    QVERIFY2(wrong.isEmpty(), qPrintable(u"the holder's write: "_s + wrong));
    qInfo("evidence: the holder wrote HELD through /dev/ttyUSB0 and the chip received it");

    holder.write("\n");
    QVERIFY(holder.waitForFinished(Timeout));
    QCOMPARE(panel.command(u"öffnen"_s), u"state: geöffnet"_s);
    QVERIFY2(QTest::qWaitFor([] { return interfaceDriver() == u"usbfs"_s; }, Timeout),
             qPrintable(sysfsState()));
    panel.command(u"schließen"_s);
    QCOMPARE(panel.ended(), 0);
    QVERIFY2(serialPortBack(), qPrintable(sysfsState()));
}

// The chip pulled out while open: every operation fails with its text and the panel keeps
// running; plugged in again, "suchen", "öffnen" and writes work as at the start.
void tst_KernelUsb::unplugWhileOpen() {
    Panel panel;
    QVERIFY2(panel.isReady(), qPrintable(panel.standardError()));
    QCOMPARE(panel.command(u"öffnen"_s), u"state: geöffnet"_s);
    QVERIFY2(askHost(u"unplug"_s), "the host did not answer the unplug request");
    QVERIFY2(QTest::qWaitFor([] { return chipDirectory().isEmpty(); }, Timeout),
             "the chip is still in sysfs after device_del");
    qInfo("evidence: unplugged: %s", qPrintable(sysfsState()));

    const qsizetype before = chipBytes().size();
    QCOMPARE(panel.command(u"alle1"_s), u"written"_s);
    QCOMPARE(panel.command(u"rate 9600"_s), u"baud: Fehler"_s);
    QCOMPARE(panel.command(u"mode EEEEEEEE"_s), u"mode: Fehler!"_s);
    QCOMPARE(panel.command(u"suchen"_s), u"count: 0"_s);
    QCOMPARE(panel.command(u"öffnen"_s), u"state: geschlossen"_s);
    QCOMPARE(panel.command(u"trennen"_s), u"closed"_s);
    QCOMPARE(chipBytes().size(), before);

    QVERIFY2(askHost(u"replug"_s), "the host did not answer the replug request");
    QVERIFY2(serialPortBack(), qPrintable(u"after device_add: "_s + sysfsState()));
    qInfo("evidence: plugged in again: %s", qPrintable(sysfsState()));
    QCOMPARE(panel.command(u"suchen"_s), u"count: 1"_s);
    QCOMPARE(panel.command(u"öffnen"_s), u"state: geöffnet"_s);
    const qsizetype reopened = chipBytes().size();
    QCOMPARE(panel.command(u"alle1"_s), u"written"_s);
    const QString wrong = newChipBytes(reopened, "\xff");
    QVERIFY2(wrong.isEmpty(), qPrintable(u"after the replug: "_s + wrong));
    QVERIFY(panel.isRunning());
    panel.command(u"schließen"_s);
    QCOMPARE(panel.ended(), 0);
    QVERIFY2(serialPortBack(), qPrintable(sysfsState()));
}

// The module check as built: every rate of the list holds, the bit mode fails on QEMU's chip
// (its limit, so the check exits 1), and the serial driver is bound again at the end.
void tst_KernelUsb::moduleCheck() {
    QVERIFY(serialPortBack());
    const qsizetype before = decodedRates().size();
    QProcess check;
    check.start(buildDirectory() + u"/tools/modulecheck/orvant-module-check"_s);
    QVERIFY(check.waitForFinished(Timeout));
    const QString table = QString::fromUtf8(check.readAllStandardOutput());
    qInfo("evidence: the module check exited %d:\n%s", check.exitCode(), qPrintable(table));
    QCOMPARE(check.exitCode(), 1);
    QVERIFY2(table.contains(QRegularExpression(u"\\n\\s*open\\s+ok\\n"_s)), "open did not hold");
    for (const std::uint32_t rate : BaudRates) {
        const QRegularExpression row(u"\\n\\s*%1 baud\\s+ok\\n"_s.arg(rate));
        QVERIFY2(table.contains(row), qPrintable(u"%1 baud did not hold"_s.arg(rate)));
    }
    QVERIFY2(table.contains(u"bit-bang mode, mask 0xFF (all outputs)"_s) &&
                 table.contains(u"FAIL"_s),
             "the bit mode did not fail on QEMU's chip");
    QVERIFY2(table.contains(u"ftdi_sio bound again"_s), "the serial driver was not bound again");
    QVERIFY(serialPortBack());
    // The check's rates reached the chip as their divisors, after the one libftdi sets as it
    // opens.
    const QList<int> decoded = decodedRates().mid(before);
    for (const std::uint32_t rate : BaudRates)
        QVERIFY2(decoded.contains(chipRate(int(rate))),
                 qPrintable(u"QEMU decoded no divisor for %1 baud"_s.arg(rate)));
}

void tst_KernelUsb::cleanupTestCase() {
    m_panel.reset();
}

QTEST_GUILESS_MAIN(tst_KernelUsb)
#include "tst_kernelusb.moc"
