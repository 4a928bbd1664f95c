// SPDX-License-Identifier: MIT
// Directions of the eight lines and their output levels, chosen with the radio items.

#include "panelsteps.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Presses the panel's buttons against an emulated driver and compares the recorded driver calls,
// the button caption and the emulated module's state with what the chosen radio items call for.
// Each test builds its own PanelFixture, chooses items, usually clears the recorded calls, presses
// a button and then compares. Strings of choices run from D7 on the left to D0 on the right, so a
// line's character sits at index 7 - line and its bit in the byte is 1 << line. The two call
// builders give the expected text for an open module with handle 0x1.
QString bitModeCall(int mask, FT_STATUS status = FT_OK) {
    return QStringLiteral("FT_SetBitMode(handle=0x1, mask=0x%1, mode=1) -> %2")
        .arg(mask, 2, 16, QLatin1Char('0'))
        .arg(formatStatus(status));
}

// The written count is part of the text only for FT_OK, so a failed write is expected without it.
// The byte appears as two hex digits: 3 becomes [03].
QString writeCall(int value, FT_STATUS status = FT_OK) {
    return QStringLiteral("FT_Write(handle=0x1, data=[%1], length=1) -> %2%3")
        .arg(value, 2, 16, QLatin1Char('0'))
        .arg(formatStatus(status))
        .arg(status == FT_OK ? u", written=1"_s : QString());
}

// Everything the window shows, to prove that an operation changed nothing of it.
QStringList windowTexts(TFRM_Main &f) {
    // The output items are left out because BUT_Setbit clears them even when nothing else changes;
    // the tests check those through outputGroup().
    QStringList texts{f.ED_count->text(), f.ED_state->text(), f.CB_Baud->currentText(),
                      f.PAN_Baud->caption(), f.BUT_BitMode->text()};
    // A line without a choice contributes -1, so a direction that gets set or cleared shows up as
    // a difference.
    for (int line = 0; line < 8; ++line)
        texts.append(QString::number(f.directionGroup(line)->itemIndex()));
    return texts;
}

} // namespace

class tst_Lines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void directionMask_data();
    void directionMask();
    void missingDirection_data();
    void missingDirection();
    void nothingChosenRightAfterStart();
    void bitModeFailure();
    void bitModeTwice();
    void bitModeWithoutOpenModule();
    void outputPattern_data();
    void outputPattern();
    void allOnesAndZeros();
    void failedWriteStillClearsPattern();
    void outputsBeforeOpenAndMode();
    void outputChoiceCannotBeTakenBack();
};

void tst_Lines::initTestCase() {
    setUpTestApplication();
}

void tst_Lines::directionMask_data() {
    QTest::addColumn<QString>("choices");
    QTest::addColumn<int>("mask");

    QTest::newRow("all outputs") << u"EEEEEEEE"_s << 0xFF;
    QTest::newRow("all inputs") << u"AAAAAAAA"_s << 0x00;
    // An output sets its line's bit and an input leaves it 0: E for D7 and D0 gives 0x80 + 0x01 =
    // 0x81.
    QTest::newRow("D7 and D0 outputs") << u"EAAAAAAE"_s << 0x81;
    QTest::newRow("low nibble outputs") << u"AAAAEEEE"_s << 0x0F;
    for (int line = 0; line < 8; ++line) {
        QString choices(8, u'A');
        // For D2 the E goes to index 5, which makes "AAAAAEAA" and expects 1 << 2 = 4.
        choices[7 - line] = u'E';
        QTest::addRow("only D%d output", line) << choices << (1 << line);
    }
}

void tst_Lines::directionMask() {
    QFETCH(QString, choices);
    QFETCH(int, mask);

    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_open);
    chooseDirections(f, choices);
    // Drops what opening the module recorded, so that the comparison below sees the calls of this
    // one press.
    panel.driver.clearCalls();
    click(f.BUT_BitMode);
    QCOMPARE(panel.callLines(), QStringList{bitModeCall(mask)});
    QCOMPARE(f.BUT_BitMode->text(), u"Mode gesetzt"_s);
    const VirtualModule &module = panel.driver.module(0);
    QCOMPARE(module.bitMode, FT_BITMODE_ASYNC_BITBANG);
    QCOMPARE(int(module.directionMask), mask);
    // The choices stay as the user left them.
    for (int line = 0; line < 8; ++line)
        QCOMPARE(f.directionGroup(line)->itemIndex(), choices.at(7 - line) == u'E' ? 0 : 1);
}

void tst_Lines::missingDirection_data() {
    QTest::addColumn<int>("emptyLine");
    QTest::addColumn<bool>("opened");
    // Even lines run with the module open and odd ones without, so the completed press at the end
    // is seen both succeeding (D2) and failing (D3).
    for (int line = 0; line < 8; ++line)
        QTest::addRow("D%d empty", line) << line << (line % 2 == 0);
}

void tst_Lines::missingDirection() {
    QFETCH(int, emptyLine);
    QFETCH(bool, opened);

    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    if (opened)
        click(f.but_open);
    QString choices = u"EAEAEAEA"_s;
    // A '-' leaves the line without a choice; for D7 the string becomes "-AEAEAEA".
    choices[7 - emptyLine] = u'-';
    chooseDirections(f, choices);
    panel.driver.clearCalls();
    // Taken after the choices are made and before the press, so that any difference later comes
    // from the press itself.
    const QStringList before = windowTexts(f);

    const MessageBoxSeen seen = closeMessageBoxAfter([&] { click(f.BUT_BitMode); });
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, u"Ein oder mehrere Werte wurden nicht definiert"_s);
    QCOMPARE(seen.title, u"Tavril-ORVANT-Testprogramm"_s);
    QCOMPARE(seen.buttons, QStringList{u"OK"_s});
    // The missing direction stops the press before the driver is reached, whether or not a module
    // is open.
    QVERIFY(panel.driver.calls().empty());
    QCOMPARE(windowTexts(f), before);
    QCOMPARE(f.BUT_BitMode->text(), u"Konfiguration programmieren"_s);

    // With the missing direction chosen, the same button goes through.
    chooseItem(f.directionGroup(emptyLine), 1);
    click(f.BUT_BitMode);
    // One call in both kinds of row: without an open module the request still goes to the driver,
    // and the caption shows that it failed.
    QCOMPARE(panel.driver.calls().size(), std::size_t(1));
    QCOMPARE(f.BUT_BitMode->text(), opened ? u"Mode gesetzt"_s : u"Fehler!"_s);
}

void tst_Lines::nothingChosenRightAfterStart() {
    // Also after an earlier press that reached the driver: the caption stays as it was.
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    QCOMPARE(closeMessageBoxAfter([&] { click(f.BUT_BitMode); }).shown, true);
    QCOMPARE(f.BUT_BitMode->text(), u"Konfiguration programmieren"_s);
    click(f.but_open);
    chooseDirections(f, u"EEEEEEEE"_s);
    click(f.BUT_BitMode);
    QCOMPARE(f.BUT_BitMode->text(), u"Mode gesetzt"_s);
    // Mode set: close the module so that the next press fails, then leave a line out.
    click(f.BUT_discon);
    // Closing the module leaves the directions chosen, so this press passes the check for missing
    // values and fails in the driver instead of showing the message box.
    click(f.BUT_BitMode);
    QCOMPARE(f.BUT_BitMode->text(), u"Fehler!"_s);
    // A new window is needed to have lines without a choice again, since clicking a chosen
    // direction does not clear it.
    PanelFixture fresh;
    QCOMPARE(closeMessageBoxAfter([&] { click(fresh.form->BUT_BitMode); }).shown, true);
    QVERIFY(fresh.driver.calls().empty());
}

void tst_Lines::bitModeFailure() {
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_open);
    chooseDirections(f, u"EAAAAAAE"_s);
    // The fault is used up by one call: the second press below succeeds without any reset, and the
    // third needs a new fault.
    panel.driver.injectFault(DriverFunction::SetBitMode, FT_IO_ERROR);
    panel.driver.clearCalls();
    click(f.BUT_BitMode);
    QCOMPARE(f.BUT_BitMode->text(), u"Fehler!"_s);
    QCOMPARE(panel.callLines(), QStringList{bitModeCall(0x81, FT_IO_ERROR)});
    // The refused request must leave the module in its reset mode.
    QCOMPARE(panel.driver.module(0).bitMode, FT_BITMODE_RESET);
    // The caption follows the latest press and never goes back to its first text.
    click(f.BUT_BitMode);
    QCOMPARE(f.BUT_BitMode->text(), u"Mode gesetzt"_s);
    panel.driver.injectFault(DriverFunction::SetBitMode, FT_OTHER_ERROR);
    click(f.BUT_BitMode);
    QCOMPARE(f.BUT_BitMode->text(), u"Fehler!"_s);
}

void tst_Lines::bitModeTwice() {
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_open);
    chooseDirections(f, u"AEAEAEAE"_s);
    panel.driver.clearCalls();
    click(f.BUT_BitMode);
    click(f.BUT_BitMode);
    // The second press sends the request again although mask and mode are unchanged. AEAEAEAE is
    // 01010101, or 0x55.
    QCOMPARE(panel.callLines(), QStringList({bitModeCall(0x55), bitModeCall(0x55)}));
    QCOMPARE(f.BUT_BitMode->text(), u"Mode gesetzt"_s);
}

void tst_Lines::bitModeWithoutOpenModule() {
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    chooseDirections(f, u"EEEEAAAA"_s);
    click(f.BUT_BitMode);
    QCOMPARE(f.BUT_BitMode->text(), u"Fehler!"_s);
    // Written out in full because bitModeCall() always names handle 0x1, while here no module was
    // opened. EEEE in the upper half gives the mask 0xf0.
    QCOMPARE(
        panel.callLines(),
        QStringList{u"FT_SetBitMode(handle=null, mask=0xf0, mode=1) -> 1 FT_INVALID_HANDLE"_s});
}

void tst_Lines::outputPattern_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("value");

    // Unlike a missing direction, a line without an output choice is no error: it counts as 0, and
    // the byte 00 is still written.
    QTest::newRow("nothing chosen") << u"00000000"_s << 0x00;
    QTest::newRow("D7 and D0") << u"10000001"_s << 0x81;
    QTest::newRow("all eight") << u"11111111"_s << 0xFF;
    QTest::newRow("alternating") << u"01010101"_s << 0x55;
    for (int line = 0; line < 8; ++line) {
        QString pattern(8, u'0');
        // Same order as the directions: D6 goes to index 1, "01000000", and expects 0x40.
        pattern[7 - line] = u'1';
        QTest::addRow("only D%d", line) << pattern << (1 << line);
    }
}

void tst_Lines::outputPattern() {
    QFETCH(QString, pattern);
    QFETCH(int, value);

    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_open);
    // With all eight lines as outputs, the pin levels must equal the written byte, so latch and
    // levels are compared with the same value below.
    chooseDirections(f, u"EEEEEEEE"_s);
    click(f.BUT_BitMode);
    chooseOutputs(f, pattern);
    // Follows the mode request, which changes the caption; taken earlier, the snapshot would
    // differ for that reason alone.
    const QStringList before = windowTexts(f);
    panel.driver.clearCalls();
    click(f.BUT_Setbit);
    QCOMPARE(panel.callLines(), QStringList{writeCall(value)});
    QCOMPARE(int(panel.driver.module(0).outputLatch), value);
    QCOMPARE(int(panel.driver.module(0).lineLevels()), value);
    for (int line = 0; line < 8; ++line)
        QCOMPARE(f.outputGroup(line)->itemIndex(), -1);
    QCOMPARE(windowTexts(f), before);
}

void tst_Lines::allOnesAndZeros() {
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_open);
    // Splits the byte so that the pins tell outputs from inputs: D7 to D4 are driven, D3 to D0 are
    // not.
    chooseDirections(f, u"EEEEAAAA"_s);
    click(f.BUT_BitMode);
    chooseOutputs(f, u"00111100"_s);
    const QStringList before = windowTexts(f);
    panel.driver.clearCalls();
    click(f.BUTT_ALL1);
    QCOMPARE(int(panel.driver.module(0).outputLatch), 0xFF);
    // Inputs stay high through the pull-ups; outputs follow the byte.
    QCOMPARE(int(panel.driver.module(0).lineLevels()), 0xFF);
    click(f.BUT_ALL0);
    // The four outputs drop to 0 while the four inputs still read 1, which gives 00001111.
    QCOMPARE(int(panel.driver.module(0).lineLevels()), 0x0F);
    QCOMPARE(panel.callLines(), QStringList({writeCall(0xFF), writeCall(0x00)}));
    // Neither button reads or clears the chosen pattern, nor changes any text.
    const QList<int> expected = {-1, -1, 0, 0, 0, 0, -1, -1};
    // A chosen output has item index 0 and an unchosen one -1, so "00111100" leaves D2 to D5 at 0.
    for (int line = 0; line < 8; ++line)
        QCOMPARE(f.outputGroup(line)->itemIndex(), expected.at(line));
    QCOMPARE(windowTexts(f), before);
}

void tst_Lines::failedWriteStillClearsPattern() {
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    click(f.but_open);
    // No direction is chosen and no mode is set here: the write does not depend on either. The
    // pattern 10100101 is 0xA5.
    chooseOutputs(f, u"10100101"_s);
    const QStringList before = windowTexts(f);
    panel.driver.injectFault(DriverFunction::Write, FT_IO_ERROR);
    panel.driver.clearCalls();
    click(f.BUT_Setbit);
    QCOMPARE(panel.callLines(), QStringList{writeCall(0xA5, FT_IO_ERROR)});
    // The choices are cleared whatever the driver returns, so the pattern has to be chosen anew
    // before it can be written again.
    for (int line = 0; line < 8; ++line)
        QCOMPARE(f.outputGroup(line)->itemIndex(), -1);
    QCOMPARE(windowTexts(f), before);
}

void tst_Lines::outputsBeforeOpenAndMode() {
    // All three buttons reach the driver before any open (null handle) and any mode.
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    chooseDirections(f, u"EA-EA-EA"_s);
    chooseOutputs(f, u"00000011"_s);
    click(f.BUTT_ALL1);
    click(f.BUT_ALL0);
    click(f.BUT_Setbit);
    QCOMPARE(panel.callLines(),
             QStringList({u"FT_Write(handle=null, data=[ff], length=1) -> 1 FT_INVALID_HANDLE"_s,
                          u"FT_Write(handle=null, data=[00], length=1) -> 1 FT_INVALID_HANDLE"_s,
                          u"FT_Write(handle=null, data=[03], length=1) -> 1 FT_INVALID_HANDLE"_s}));
    // The upper row is untouched.
    const QList<int> directions = {1, 0, -1, 1, 0, -1, 1, 0};
    // The list starts at D0 and the string at D7, so one is the reverse of the other: the final A
    // of "EA-EA-EA" is the leading 1, and each '-' is a -1.
    for (int line = 0; line < 8; ++line)
        QCOMPARE(f.directionGroup(line)->itemIndex(), directions.at(line));
    QCOMPARE(f.BUT_BitMode->text(), u"Konfiguration programmieren"_s);

    // Opened but with the mode not set, the byte reaches the module as serial data.
    click(f.but_open);
    // Removes the three failed writes and the open from the record before the single write is
    // compared.
    panel.driver.clearCalls();
    click(f.BUTT_ALL1);
    QCOMPARE(panel.callLines(), QStringList{writeCall(0xFF)});
    QCOMPARE(panel.driver.module(0).bytesReceived, 1u);
    QCOMPARE(int(panel.driver.module(0).outputLatch), 0);
}

void tst_Lines::outputChoiceCannotBeTakenBack() {
    // Clicking a chosen item again, or pressing space on it, keeps it chosen.
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    chooseItem(f.RG2_D3, 0);
    chooseItem(f.RG2_D3, 0);
    QCOMPARE(f.RG2_D3->itemIndex(), 0);
    // The key press is tried as well as the click because a focused radio button also reacts to
    // the space bar.
    f.RG2_D3->itemButton(0)->setFocus();
    QTest::keyClick(f.RG2_D3->itemButton(0), Qt::Key_Space);
    QCOMPARE(f.RG2_D3->itemIndex(), 0);
    // Within a direction group the choice can still move from one item to the other; it just
    // cannot return to none.
    chooseItem(f.RG_D3, 0);
    chooseItem(f.RG_D3, 1);
    QCOMPARE(f.RG_D3->itemIndex(), 1);
    chooseItem(f.RG_D3, 1);
    QCOMPARE(f.RG_D3->itemIndex(), 1);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file;
// without it the class's meta-object code would be missing at link time.
QTEST_MAIN(tst_Lines)
#include "tst_lines.moc"
