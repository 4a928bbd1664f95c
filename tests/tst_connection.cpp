// SPDX-License-Identifier: MIT
// Counting, opening, the baud rate and closing, through the window's own controls.

#include "testsupport.h"

#include "main/baudrates.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the main window the way a user does and checks both ends: what the controls show and
// which calls reached the simulated driver. Most tests build a PanelFixture, click or choose from
// the rate box, then compare the driver's recorded call lines with the expected ones. Tests about
// a single step call clearCalls() after the preparation, so that the record holds just that step.
// Failures come from faults injected into the driver, from missing modules or from a second open
// or close.
class tst_Connection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void search_data();
    void search();
    void searchOverwritesTypedText();
    void openWithoutSearch();
    void openFailure_data();
    void openFailure();
    void failedOpenAfterGoodOne();
    void reopenAfterDisconnect();
    void baudRate_data();
    void baudRate();
    void refusedRate();
    void everyRateOfTheList();
    void typedRateStartsNothing_data();
    void typedRateStartsNothing();
    void arrowKeysChooseFromList();
    void disabledBoxStartsNothing();
    void disconnectLeavesWindowAsItWas();
    void operationsWithoutOpenModule();
};

void tst_Connection::initTestCase() {
    setUpTestApplication();
}

// Two columns have a value for "leave it alone": -1 in "unplugged" and FT_OK in "fault".
void tst_Connection::search_data() {
    QTest::addColumn<int>("modules");
    QTest::addColumn<int>("unplugged");
    QTest::addColumn<FT_STATUS>("fault");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("call");

    // Start of the call line for a successful count; the rows append the number.
    const QString counted =
        QStringLiteral("FT_ListDevices(arg2=null, flags=0x80000000) -> 0 FT_OK, count=");
    QTest::newRow("no module") << 0 << -1 << FT_STATUS(FT_OK) << u"0"_s << counted + u"0"_s;
    QTest::newRow("one") << 1 << -1 << FT_STATUS(FT_OK) << u"1"_s << counted + u"1"_s;
    QTest::newRow("three") << 3 << -1 << FT_STATUS(FT_OK) << u"3"_s << counted + u"3"_s;
    // Unplugging module 0 of two leaves one, so the count is of attached modules, not of those the
    // driver was set up with.
    QTest::newRow("one of two unplugged")
        << 2 << 0 << FT_STATUS(FT_OK) << u"1"_s << counted + u"1"_s;
    // Two modules are attached, but the failed call reports no count and the field shows the error
    // text instead of a number.
    QTest::newRow("driver fails")
        << 2 << -1 << FT_STATUS(FT_IO_ERROR) << u"Fehler"_s
        << u"FT_ListDevices(arg2=null, flags=0x80000000) -> 4 FT_IO_ERROR"_s;
    QTest::newRow("other failure")
        << 1 << -1 << FT_STATUS(FT_OTHER_ERROR) << u"Fehler"_s
        << u"FT_ListDevices(arg2=null, flags=0x80000000) -> 18 FT_OTHER_ERROR"_s;
}

void tst_Connection::search() {
    QFETCH(int, modules);
    QFETCH(int, unplugged);
    QFETCH(FT_STATUS, fault);
    QFETCH(QString, shown);
    QFETCH(QString, call);

    PanelFixture panel(modules);
    // Module and fault are set up before the click, since the search asks the driver at that
    // moment.
    if (unplugged >= 0)
        panel.driver.unplug(unplugged);
    if (fault != FT_OK)
        panel.driver.injectFault(DriverFunction::ListDevices, fault);
    click(panel.form->but_search);
    QCOMPARE(panel.form->ED_count->text(), shown);
    QCOMPARE(panel.callLines(), QStringList{call});
    // Nothing else in the window moved.
    QCOMPARE(panel.form->ED_state->text(), u"Zustand"_s);
    // Counting does not open a module, so the rate box stays disabled even when modules were
    // found.
    QVERIFY(!panel.form->CB_Baud->isEnabled());
}

void tst_Connection::searchOverwritesTypedText() {
    PanelFixture panel(2);
    TFRM_Main &f = *panel.form;
    f.ED_count->setFocus();
    f.ED_count->selectAll();
    // The field accepts typing, but the text has no effect: Return starts no search, and the
    // record of calls is still empty.
    QTest::keyClicks(f.ED_count, u"abc"_s);
    QTest::keyClick(f.ED_count, Qt::Key_Return);
    QCOMPARE(f.ED_count->text(), u"abc"_s);
    QVERIFY(panel.driver.calls().empty());
    click(f.but_search);
    QCOMPARE(f.ED_count->text(), u"2"_s);
    // A second search replaces the text and does not append to it.
    click(f.but_search);
    QCOMPARE(f.ED_count->text(), u"2"_s);
}

void tst_Connection::openWithoutSearch() {
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_open);
    QCOMPARE(f.ED_state->text(), u"geöffnet"_s);
    QVERIFY(f.CB_Baud->isEnabled());
    QVERIFY(f.LAB_Baud->isEnabled());
    // The count field still has its initial text; opening does not fill it in.
    QCOMPARE(f.ED_count->text(), u"Anzahl"_s);
    QCOMPARE(panel.callLines(), QStringList{u"FT_Open(device=0) -> 0 FT_OK, handle=0x1"_s});
    // Asks the simulated module itself, beyond what the window claims.
    QVERIFY(panel.driver.module(0).open);
}

void tst_Connection::openFailure_data() {
    QTest::addColumn<int>("modules");
    QTest::addColumn<FT_STATUS>("fault");
    QTest::addColumn<QString>("call");

    // No fault is needed here: with no module attached, device 0 does not exist.
    QTest::newRow("no module") << 0 << FT_STATUS(FT_OK)
                               << u"FT_Open(device=0) -> 2 FT_DEVICE_NOT_FOUND"_s;
    QTest::newRow("driver fails") << 1 << FT_STATUS(FT_DEVICE_NOT_OPENED)
                                  << u"FT_Open(device=0) -> 3 FT_DEVICE_NOT_OPENED"_s;
}

void tst_Connection::openFailure() {
    QFETCH(int, modules);
    QFETCH(FT_STATUS, fault);
    QFETCH(QString, call);

    PanelFixture panel(modules);
    // The module is present in this row, so the failure comes from the injected status alone.
    if (fault != FT_OK)
        panel.driver.injectFault(DriverFunction::Open, fault);
    click(panel.form->but_open);
    QCOMPARE(panel.form->ED_state->text(), u"geschlossen"_s);
    QVERIFY(!panel.form->CB_Baud->isEnabled());
    QVERIFY(!panel.form->LAB_Baud->isEnabled());
    QCOMPARE(panel.callLines(), QStringList{call});
}

void tst_Connection::failedOpenAfterGoodOne() {
    // A second open of the same module fails; the baud controls stay usable and the handle of
    // the first open stays the one that is used.
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_open);
    // The module is still open from the first click, so the driver refuses this one with
    // FT_DEVICE_NOT_OPENED.
    click(f.but_open);
    // The state field reports the outcome of the last attempt, not whether a module is open: it
    // says closed while the first handle still works below.
    QCOMPARE(f.ED_state->text(), u"geschlossen"_s);
    QVERIFY(f.CB_Baud->isEnabled());
    QVERIFY(f.LAB_Baud->isEnabled());
    chooseFromList(f.CB_Baud, u"9600"_s);
    QCOMPARE(f.PAN_Baud->caption(), u"9600"_s);
    QCOMPARE(panel.callLines(),
             QStringList({u"FT_Open(device=0) -> 0 FT_OK, handle=0x1"_s,
                          u"FT_Open(device=0) -> 3 FT_DEVICE_NOT_OPENED"_s,
                          u"FT_SetBaudRate(handle=0x1, baud=9600) -> 0 FT_OK"_s}));
}

void tst_Connection::reopenAfterDisconnect() {
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_open);
    click(f.BUT_discon);
    click(f.but_open);
    chooseFromList(f.CB_Baud, u"300"_s);
    // The second open gets a new handle, 0x2, and the rate must go there; a window that kept 0x1
    // would be caught by the last line.
    QCOMPARE(panel.callLines(),
             QStringList({u"FT_Open(device=0) -> 0 FT_OK, handle=0x1"_s,
                          u"FT_Close(handle=0x1) -> 0 FT_OK"_s,
                          u"FT_Open(device=0) -> 0 FT_OK, handle=0x2"_s,
                          u"FT_SetBaudRate(handle=0x2, baud=300) -> 0 FT_OK"_s}));
    QCOMPARE(f.ED_state->text(), u"geöffnet"_s);
    QCOMPARE(panel.driver.module(0).baudRate, 300u);
}

void tst_Connection::baudRate_data() {
    QTest::addColumn<QString>("entry");
    // The rows come from the list the program uses, so a rate added there is tested without a
    // change here.
    for (const std::uint32_t rate : BaudRates)
        QTest::newRow(qPrintable(QString::number(rate))) << QString::number(rate);
}

void tst_Connection::baudRate() {
    QFETCH(QString, entry);
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_open);
    // Removes the FT_Open of the preparation, so that the comparison below holds the rate call
    // alone.
    panel.driver.clearCalls();
    chooseFromList(f.CB_Baud, entry);
    QCOMPARE(f.PAN_Baud->caption(), entry);
    QCOMPARE(
        panel.callLines(),
        QStringList{QStringLiteral("FT_SetBaudRate(handle=0x1, baud=%1) -> 0 FT_OK").arg(entry)});
    QCOMPARE(panel.driver.module(0).baudRate, entry.toUInt());
    // An editable combo box can add entries by itself; choosing one must leave the list as long as
    // before.
    QCOMPARE(f.CB_Baud->count(), int(BaudRates.size()));
}

void tst_Connection::refusedRate() {
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_open);
    chooseFromList(f.CB_Baud, u"19200"_s);
    // The fault hits one call: the same rate is accepted further down without anything being
    // reset.
    panel.driver.injectFault(DriverFunction::SetBaudRate, FT_INVALID_BAUD_RATE);
    chooseFromList(f.CB_Baud, u"57600"_s);
    QCOMPARE(f.PAN_Baud->caption(), u"Fehler"_s);
    // The refused rate did not reach the module, which keeps the last accepted one.
    QCOMPARE(panel.driver.module(0).baudRate, 19200u);
    // The next accepted rate replaces the failure text.
    chooseFromList(f.CB_Baud, u"57600"_s);
    QCOMPARE(f.PAN_Baud->caption(), u"57600"_s);
}

void tst_Connection::everyRateOfTheList() {
    // The rate passed is the entry's text as a number, for each of the eleven entries.
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_open);
    panel.driver.clearCalls();
    // Goes through the rows from top to bottom with one open module, so a repeated or skipped call
    // would show in the list of calls.
    for (int row = 0; row < f.CB_Baud->count(); ++row)
        chooseFromList(f.CB_Baud, f.CB_Baud->itemText(row));
    QStringList expected;
    for (int row = 0; row < f.CB_Baud->count(); ++row)
        expected.append(QStringLiteral("FT_SetBaudRate(handle=0x1, baud=%1) -> 0 FT_OK")
                            .arg(f.CB_Baud->itemText(row)));
    QCOMPARE(panel.callLines(), expected);
    // The caption follows the last choice, and 115200 is the last entry.
    QCOMPARE(f.PAN_Baud->caption(), u"115200"_s);
}

void tst_Connection::typedRateStartsNothing_data() {
    QTest::addColumn<QString>("typed");
    // Even text that equals an entry must not count as a choice; picking from the list is what
    // sets a rate.
    QTest::newRow("an entry of the list") << u"9600"_s;
    QTest::newRow("the start of one") << u"96"_s;
    QTest::newRow("no rate") << u"12345"_s;
    QTest::newRow("no number") << u"schnell"_s;
}

void tst_Connection::typedRateStartsNothing() {
    QFETCH(QString, typed);
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_open);
    panel.driver.clearCalls();
    QLineEdit *edit = f.CB_Baud->lineEdit();
    QVERIFY(edit);
    // Clicks into the edit field and empties it, so that the typed text is not mixed with the
    // initial text.
    QTest::mouseDClick(edit, Qt::LeftButton, {}, edit->rect().center());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, typed);
    // Return, Enter and Tab are the usual ways to finish an input; none of them may send a rate.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(panel.driver.calls().empty());
    QCOMPARE(f.PAN_Baud->caption(), QString());
    // By default an editable Qt combo box inserts typed text as a new entry on Return. The
    // unchanged count shows that this does not happen.
    QCOMPARE(f.CB_Baud->count(), int(BaudRates.size()));
}

void tst_Connection::arrowKeysChooseFromList() {
    // Stepping through the closed list with the arrow keys chooses entries too.
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_open);
    // A starting point in the middle of the list, with neighbours on both sides: 4800 below and
    // 1200 above.
    chooseFromList(f.CB_Baud, u"2400"_s);
    panel.driver.clearCalls();
    f.CB_Baud->setFocus();
    QTest::keyClick(f.CB_Baud, Qt::Key_Down);
    QCOMPARE(f.PAN_Baud->caption(), u"4800"_s);
    // Two steps up from 4800 pass 2400 and end at 1200. Each step sends its own rate, so the call
    // list has three entries.
    QTest::keyClick(f.CB_Baud, Qt::Key_Up);
    QTest::keyClick(f.CB_Baud, Qt::Key_Up);
    QCOMPARE(f.PAN_Baud->caption(), u"1200"_s);
    QCOMPARE(panel.callLines(),
             QStringList({u"FT_SetBaudRate(handle=0x1, baud=4800) -> 0 FT_OK"_s,
                          u"FT_SetBaudRate(handle=0x1, baud=2400) -> 0 FT_OK"_s,
                          u"FT_SetBaudRate(handle=0x1, baud=1200) -> 0 FT_OK"_s}));
}

void tst_Connection::disabledBoxStartsNothing() {
    // Before a successful open the box takes no clicks and no keys.
    PanelFixture panel(0);
    TFRM_Main &f = *panel.form;
    click(f.but_open);
    QVERIFY(!f.CB_Baud->isEnabled());
    // Aims near the right edge, at the arrow that would open the list.
    QTest::mouseClick(f.CB_Baud, Qt::LeftButton, {}, QPoint(f.CB_Baud->width() - 6, 10));
    QVERIFY(!f.CB_Baud->view()->isVisible());
    QTest::keyClick(f.CB_Baud, Qt::Key_Down);
    QCOMPARE(f.CB_Baud->currentText(), u"CB_Baud"_s);
    // The failed open is the sole call; neither the click nor the key added one.
    QCOMPARE(panel.callLines(), QStringList{u"FT_Open(device=0) -> 2 FT_DEVICE_NOT_FOUND"_s});
}

void tst_Connection::disconnectLeavesWindowAsItWas() {
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_search);
    click(f.but_open);
    chooseFromList(f.CB_Baud, u"4800"_s);
    panel.driver.clearCalls();
    click(f.BUT_discon);
    QCOMPARE(panel.callLines(), QStringList{u"FT_Close(handle=0x1) -> 0 FT_OK"_s});
    QVERIFY(!panel.driver.module(0).open);
    QCOMPARE(f.ED_count->text(), u"1"_s);
    // Disconnecting changes nothing in the window: state, count, rate and the enabled box stay,
    // although the module is closed.
    QCOMPARE(f.ED_state->text(), u"geöffnet"_s);
    QCOMPARE(f.PAN_Baud->caption(), u"4800"_s);
    QVERIFY(f.CB_Baud->isEnabled());
    QVERIFY(f.LAB_Baud->isEnabled());
    // Closing again reaches the driver with the same handle, which it no longer knows.
    click(f.BUT_discon);
    QCOMPARE(panel.callLines().constLast(), u"FT_Close(handle=0x1) -> 1 FT_INVALID_HANDLE"_s);
    // A rate chosen now goes to the closed handle and fails.
    chooseFromList(f.CB_Baud, u"9600"_s);
    QCOMPARE(f.PAN_Baud->caption(), u"Fehler"_s);
    QCOMPARE(panel.callLines().constLast(),
             u"FT_SetBaudRate(handle=0x1, baud=9600) -> 1 FT_INVALID_HANDLE"_s);
}

void tst_Connection::operationsWithoutOpenModule() {
    // Before any open the handle is null; the driver refuses it and the window says so.
    PanelFixture panel;
    click(panel.form->BUT_discon);
    // The click on disconnect still goes to the driver; the window does not hold it back when
    // there is no handle.
    QCOMPARE(panel.callLines(), QStringList{u"FT_Close(handle=null) -> 1 FT_INVALID_HANDLE"_s});
    QCOMPARE(panel.form->ED_state->text(), u"Zustand"_s);
}

QTEST_MAIN(tst_Connection)
#include "tst_connection.moc"
