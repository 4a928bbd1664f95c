// SPDX-License-Identifier: MIT
// The panel on the simulated backend when calls fail, when the module is pulled out before
// or after an operation, and over many open/close cycles: the window names every failure and
// every success truthfully and the process neither crashes nor grows.

#include "reliability/paneloperations.h"
#include "reliability/processresources.h"
#include "testmain.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

using Operation = PanelOperation;

// Drives the main window against a simulated driver and checks two records after the operations:
// the text that reports() reads from the window, four fields joined by " | ", and the driver's
// call log as text lines. The two _data functions supply rows, one status or one operation each,
// and the test of the same name runs once per row. Each run builds a PanelFixture of its own, so
// the first open yields handle 0x1 and the expected lines can name it. The log is cleared after
// the setup clicks, so the expected calls are those of the operations under test.
class tst_PanelFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyCallFailing_data();
    void everyCallFailing();
    void unplugBeforeAndAfter_data();
    void unplugBeforeAndAfter();
    void openCloseCycles();
};

void tst_PanelFaults::initTestCase() {
    setUpTestApplication();
}

void tst_PanelFaults::everyCallFailing_data() {
    QTest::addColumn<FT_STATUS>("status");
    // Failures only: the expected texts in everyCallFailing read "Fehler", so an FT_OK row could
    // not pass.
    const std::pair<const char *, FT_STATUS> statuses[] = {
        {"invalid handle", FT_INVALID_HANDLE},
        {"device not found", FT_DEVICE_NOT_FOUND},
        {"device not opened", FT_DEVICE_NOT_OPENED},
        {"I/O error", FT_IO_ERROR},
        {"insufficient resources", FT_INSUFFICIENT_RESOURCES},
        {"invalid parameter", FT_INVALID_PARAMETER},
        {"invalid baud rate", FT_INVALID_BAUD_RATE},
        {"not supported", FT_NOT_SUPPORTED},
        {"other error", FT_OTHER_ERROR},
    };
    for (const auto &[name, status] : statuses)
        QTest::newRow(name) << status;
}

void tst_PanelFaults::everyCallFailing() {
    // The module was opened; from then on every function fails with the same status.
    QFETCH(FT_STATUS, status);
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_search);
    // The open has to succeed before any fault is set, because the rate, mode, write and close
    // calls expected below carry its handle 0x1.
    click(f.but_open);
    prepareLines(f);
    panel.driver.clearCalls();
    // The faults stay in force until cleared, so one injection into Write covers the three writes
    // that follow. Nothing clears them before the test ends.
    for (DriverFunction function :
         {DriverFunction::ListDevices, DriverFunction::Open, DriverFunction::SetBaudRate,
          DriverFunction::SetBitMode, DriverFunction::Write, DriverFunction::Close})
        panel.driver.injectFault(function, status, SimulatedDriver::Persistence::UntilCleared);

    perform(f, Operation::Search);
    perform(f, Operation::Rate);
    perform(f, Operation::Mode);
    const QString failed = reports(f);
    // The second field still reads "geöffnet" because no open has been tried since the faults were
    // set; the other three fields belong to the operations just performed.
    QCOMPARE(failed, u"Fehler | geöffnet | Fehler | Fehler!"_s);
    // Writes and closing say nothing, failed or not.
    for (Operation silent :
         {Operation::AllHigh, Operation::AllLow, Operation::SetOutputs, Operation::Close}) {
        // Comparing inside the loop ties a changed text to the operation that caused it. Even the
        // failed close leaves "geöffnet" standing.
        performRepeatably(f, silent);
        QCOMPARE(reports(f), failed);
    }
    // Open comes last because its failure turns the second field to "geschlossen", which would
    // upset the comparisons with `failed` above.
    perform(f, Operation::Open);
    QCOMPARE(reports(f), u"Fehler | geschlossen | Fehler | Fehler!"_s);

    const QString s = formatStatus(status);
    // Eight operations give eight lines in the order performed, so a repeated or skipped driver
    // call fails here too. For FT_IO_ERROR each line ends in "-> 4 FT_IO_ERROR". The handle stays
    // 0x1 since no later open succeeds.
    QCOMPARE(panel.callLines(),
             QStringList({u"FT_ListDevices(arg2=null, flags=0x80000000) -> "_s + s,
                          u"FT_SetBaudRate(handle=0x1, baud=9600) -> "_s + s,
                          u"FT_SetBitMode(handle=0x1, mask=0x81, mode=1) -> "_s + s,
                          u"FT_Write(handle=0x1, data=[ff], length=1) -> "_s + s,
                          u"FT_Write(handle=0x1, data=[00], length=1) -> "_s + s,
                          u"FT_Write(handle=0x1, data=[02], length=1) -> "_s + s,
                          u"FT_Close(handle=0x1) -> "_s + s, u"FT_Open(device=0) -> "_s + s}));
    QVERIFY(f.isVisible());
}

void tst_PanelFaults::unplugBeforeAndAfter_data() {
    // Each operation once with the module in, once after it was pulled out, once after it
    // was plugged back in (the old handle is dead then) and once after opening it again.
    // shown: what the window reports after each of the four.
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("shown");
    // One log line per step, parallel to `shown`: entry 0 of both lists belongs to the step with
    // the module in, entry 3 to the one after reopening.
    QTest::addColumn<QStringList>("calls");
    // The text after opening alone. "Anzahl" stands in the first field because the test never
    // clicks search, and the third is empty because no rate has been set.
    const QString opened = u"Anzahl | geöffnet |  | Konfiguration programmieren"_s;
    QTest::newRow("suchen")
        << Operation::Search
        << QStringList{u"1 | geöffnet |  | Konfiguration programmieren"_s,
                       u"0 | geöffnet |  | Konfiguration programmieren"_s,
                       u"1 | geöffnet |  | Konfiguration programmieren"_s,
                       u"1 | geöffnet |  | Konfiguration programmieren"_s}
        << QStringList{u"FT_ListDevices(arg2=null, flags=0x80000000) -> 0 FT_OK, count=1"_s,
                       u"FT_ListDevices(arg2=null, flags=0x80000000) -> 0 FT_OK, count=0"_s,
                       u"FT_ListDevices(arg2=null, flags=0x80000000) -> 0 FT_OK, count=1"_s,
                       u"FT_ListDevices(arg2=null, flags=0x80000000) -> 0 FT_OK, count=1"_s};
    // Opening the open module again fails; pulled out, there is none to open.
    QTest::newRow("öffnen")
        << Operation::Open
        << QStringList{u"Anzahl | geschlossen |  | Konfiguration programmieren"_s,
                       u"Anzahl | geschlossen |  | Konfiguration programmieren"_s,
                       u"Anzahl | geöffnet |  | Konfiguration programmieren"_s,
                       u"Anzahl | geschlossen |  | Konfiguration programmieren"_s}
        << QStringList{u"FT_Open(device=0) -> 3 FT_DEVICE_NOT_OPENED"_s,
                       u"FT_Open(device=0) -> 2 FT_DEVICE_NOT_FOUND"_s,
                       u"FT_Open(device=0) -> 0 FT_OK, handle=0x2"_s,
                       u"FT_Open(device=0) -> 3 FT_DEVICE_NOT_OPENED"_s};
    // The window shows "Fehler" for both failures, and only the log tells them apart: handle 0x1
    // gives FT_IO_ERROR while the module is out and FT_INVALID_HANDLE once it is back. Reopening
    // yields handle 0x2, and the field returns to 9600.
    QTest::newRow("Baudrate")
        << Operation::Rate
        << QStringList{u"Anzahl | geöffnet | 9600 | Konfiguration programmieren"_s,
                       u"Anzahl | geöffnet | Fehler | Konfiguration programmieren"_s,
                       u"Anzahl | geöffnet | Fehler | Konfiguration programmieren"_s,
                       u"Anzahl | geöffnet | 9600 | Konfiguration programmieren"_s}
        << QStringList{u"FT_SetBaudRate(handle=0x1, baud=9600) -> 0 FT_OK"_s,
                       u"FT_SetBaudRate(handle=0x1, baud=9600) -> 4 FT_IO_ERROR"_s,
                       u"FT_SetBaudRate(handle=0x1, baud=9600) -> 1 FT_INVALID_HANDLE"_s,
                       u"FT_SetBaudRate(handle=0x2, baud=9600) -> 0 FT_OK"_s};
    QTest::newRow("Konfiguration")
        << Operation::Mode
        << QStringList{u"Anzahl | geöffnet |  | Mode gesetzt"_s,
                       u"Anzahl | geöffnet |  | Fehler!"_s, u"Anzahl | geöffnet |  | Fehler!"_s,
                       u"Anzahl | geöffnet |  | Mode gesetzt"_s}
        << QStringList{u"FT_SetBitMode(handle=0x1, mask=0x81, mode=1) -> 0 FT_OK"_s,
                       u"FT_SetBitMode(handle=0x1, mask=0x81, mode=1) -> 4 FT_IO_ERROR"_s,
                       u"FT_SetBitMode(handle=0x1, mask=0x81, mode=1) -> 1 FT_INVALID_HANDLE"_s,
                       u"FT_SetBitMode(handle=0x2, mask=0x81, mode=1) -> 0 FT_OK"_s};
    // Builds the four expected log lines for a one-byte write, with `data` as the two hex digits
    // the log prints: "ff" gives "data=[ff], length=1". The results follow the same course as in
    // the rate row: success, I/O error, dead handle, success on handle 0x2.
    const auto writes = [](const char *data) {
        const QString bytes = QString::fromLatin1(data);
        return QStringList{
            QStringLiteral("FT_Write(handle=0x1, data=[%1], length=1) -> 0 FT_OK, written=1")
                .arg(bytes),
            QStringLiteral("FT_Write(handle=0x1, data=[%1], length=1) -> 4 FT_IO_ERROR").arg(bytes),
            QStringLiteral("FT_Write(handle=0x1, data=[%1], length=1) -> 1 FT_INVALID_HANDLE")
                .arg(bytes),
            QStringLiteral("FT_Write(handle=0x2, data=[%1], length=1) -> 0 FT_OK, written=1")
                .arg(bytes)};
    };
    // Writes and closing leave the window's text alone, so in the rows using this list a failure
    // is visible in `calls` only.
    const QStringList silent{opened, opened, opened, opened};
    QTest::newRow("alle auf 1") << Operation::AllHigh << silent << writes("ff");
    QTest::newRow("alle auf 0") << Operation::AllLow << silent << writes("00");
    QTest::newRow("Setzen") << Operation::SetOutputs << silent << writes("02");
    // A pulled module's handle is still released; closed, it is unknown.
    QTest::newRow("Trennen") << Operation::Close << silent
                             << QStringList{u"FT_Close(handle=0x1) -> 0 FT_OK"_s,
                                            u"FT_Close(handle=0x1) -> 1 FT_INVALID_HANDLE"_s,
                                            u"FT_Close(handle=0x1) -> 1 FT_INVALID_HANDLE"_s,
                                            u"FT_Close(handle=0x2) -> 0 FT_OK"_s};
}

void tst_PanelFaults::unplugBeforeAndAfter() {
    QFETCH(Operation, operation);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, calls);
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    // Gives handle 0x1 to the first three steps. In the "Trennen" row the first step already
    // closes it, so the two closes after that fail on a handle closed before the unplugging.
    click(f.but_open);
    prepareLines(f);
    QStringList seen;
    QStringList made;
    // Performs the operation once and records its text and its calls. All the lines logged are
    // appended, so an operation making two calls would lengthen `made` beyond the four expected
    // entries. Clearing first also drops the opens made outside the steps.
    const auto step = [&] {
        panel.driver.clearCalls();
        performRepeatably(f, operation);
        seen.append(reports(f));
        made.append(panel.callLines());
    };
    step();
    panel.driver.unplug(0);
    step();
    panel.driver.replug(0);
    step();
    // In the "öffnen" row the third step has itself reopened the module as handle 0x2. Another
    // click would fail with FT_DEVICE_NOT_OPENED and show "geschlossen"; the fourth step is there
    // to show just that.
    if (operation != Operation::Open) {
        click(f.but_open);
        // A failed open would write "geschlossen", so this confirms that the fourth step starts
        // with a live handle.
        QCOMPARE(f.ED_state->text(), u"geöffnet"_s);
    }
    step();
    QCOMPARE(seen, shown);
    QCOMPARE(made, calls);
}

void tst_PanelFaults::openCloseCycles() {
    // Opening and closing over and over holds no descriptors and no memory.
    PanelFixture panel;
    // One window and one driver serve all the cycles, so growth is measured over opening and
    // closing and not over building the fixture.
    TFRM_Main &f = *panel.form;
    // Returns an empty string for a good cycle, else a description of what went wrong, with the
    // cycle's number, its calls and the window's text.
    const auto cycle = [&](int index) {
        click(f.but_open);
        click(f.BUT_discon);
        const std::vector<DriverCall> &calls = panel.driver.calls();
        // The size is tested first, which keeps the indexes 0 and 1 in range when a click made no
        // call. "geöffnet" is expected even after the disconnect, as closing does not change that
        // text.
        if (calls.size() != 2 || calls[0].status != FT_OK || calls[1].status != FT_OK ||
            f.ED_state->text() != u"geöffnet"_s)
            return QStringLiteral("cycle %1: %2, window shows %3")
                .arg(index)
                .arg(panel.callLines().join(u"; "_s), f.ED_state->text());
        // Without this the second cycle would see four calls instead of two, and the log itself
        // would grow with each cycle and count as memory held.
        panel.driver.clearCalls();
        return QString();
    };
    verifyEndurance(cycle);
}

// The class has Q_OBJECT and is defined in a .cpp file, so the generated moc file must be included
// below, after the class.
ORVANT_TEST_MAIN(tst_PanelFaults)
#include "tst_panelfaults.moc"
