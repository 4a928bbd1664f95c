// SPDX-License-Identifier: MIT
// The reason behind a failure text, for a user who started the panel without a terminal:
// where the driver knows why a call failed (the vendor library is missing, no permission, the
// module is held elsewhere or its serial port is in use), the control that shows the failure
// text carries it as its tool tip and accessible description, in German as the window
// speaks, until it shows something else; the line on stderr says the same in English. The
// texts of the window stay as they are.
// The libftdi backend's reasons are shown on the emulated module in tst_libftdidriver and
// tst_libftdibusy.

#include "panelsteps.h"
#include "testsupport.h"
#include "toldproblems.h"

#include "app/modulechoice.h"
#include "driver/calltrace.h"
#include "driver/d2xx/d2xxdriver.h"
#include "driver/driverreport.h"
#include "fakelibraries.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(DriverProblem)

namespace {

// The control that shows the outcome of an operation.
QWidget *outcomeControl(TFRM_Main &form, PanelOperation operation) {
    switch (operation) {
    case PanelOperation::Search:
        return form.ED_count;
    case PanelOperation::Open:
        return form.ED_state;
    case PanelOperation::Rate:
        return form.PAN_Baud;
    case PanelOperation::Mode:
        return form.BUT_BitMode;
    default:
        return nullptr;
    }
}

QString outcomeText(TFRM_Main &form, PanelOperation operation) {
    switch (operation) {
    case PanelOperation::Search:
        return form.ED_count->text();
    case PanelOperation::Open:
        return form.ED_state->text();
    case PanelOperation::Rate:
        return form.PAN_Baud->caption();
    case PanelOperation::Mode:
        return form.BUT_BitMode->text();
    default:
        return {};
    }
}

// The four controls that show an outcome, by their names.
QList<QWidget *> outcomeControls(TFRM_Main &form) {
    return {form.ED_count, form.ED_state, form.PAN_Baud, form.BUT_BitMode};
}

// The problem most rows inject, as the libftdi backend gives it, the sentence the window
// shows for it and the line on stderr.
const DriverProblem HeldElsewhere{DriverProblemKind::HeldElsewhere,
                                  u"the FTDI module on USB bus 001, device 002 is in use"_s,
                                  {u"001"_s, u"002"_s}};
const QString HeldElsewhereReason =
    u"Das FTDI-Modul an USB-Bus 001, Gerät 002 ist belegt: ein anderes Programm hat es in "
    "Besitz (ein zweites Testprogramm oder ein Programm mit libusb); dieses Programm schließen "
    "und erneut „öffnen“ drücken."_s;
const QString HeldElsewhereLine = u"orvant-panel: the FTDI module on USB bus 001, device 002 is "
                                  "in use; close that program and press \"öffnen\" again."_s;

// The backends keep a reason and tell nobody; the panel's start-up writes its line on stderr
// (ProblemLines, problemLines() here). The offscreen platform adds warnings of its own.
void expectNoLine() {
    QTest::failOnWarning(QRegularExpression(u"^orvant-panel:"_s));
}

// Counts the tool tip changes that reach a widget: each setToolTip() sends one, also one
// that sets the same text again.
class ToolTipChanges : public QObject {
public:
    explicit ToolTipChanges(QWidget *control) { control->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::ToolTipChange)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// What a screen reader is given as the control's description.
QString accessibleDescription(QWidget *control) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(QAccessible::Description) : u"(no interface)"_s;
}

} // namespace

class tst_FailureReason : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void reasonUntilTheControlShowsSomethingElse_data();
    void reasonUntilTheControlShowsSomethingElse();
    void failureWithoutReasonTakesTheOldOneAway();
    void reasonSetOnlyWhenItChanges_data();
    void reasonSetOnlyWhenItChanges();
    void typingOverTheFailureTextTakesTheReason_data();
    void typingOverTheFailureTextTakesTheReason();
    void toolTipAppearsUnderTheMouse();
    void reasonThroughTheTrace();
    void eachRefusalToldOnStderr();
    void adviceByKind_data();
    void adviceByKind();
    void windowSaysItInGerman_data();
    void windowSaysItInGerman();
    void vendorLibraryUnusable_data();
    void vendorLibraryUnusable();
    void vendorLibraryFailureWithoutReason();
    void noModuleFoundSaysHowToTryThePanel_data();
    void noModuleFoundSaysHowToTryThePanel();
    void lookUpsOfAnOpenAreTheOpen_data();
    void lookUpsOfAnOpenAreTheOpen();
};

void tst_FailureReason::initTestCase() {
    setUpTestApplication();
}

void tst_FailureReason::reasonUntilTheControlShowsSomethingElse_data() {
    // One row for each control that shows a failure text; the window treats every kind of
    // reason alike.
    QTest::addColumn<PanelOperation>("operation");
    QTest::addColumn<DriverFunction>("function");
    QTest::addColumn<QString>("failed");
    QTest::addColumn<QString>("succeeded");
    QTest::newRow("count field") << PanelOperation::Search << DriverFunction::ListDevices
                                 << u"Fehler"_s << u"1"_s;
    QTest::newRow("state field") << PanelOperation::Open << DriverFunction::Open << u"geschlossen"_s
                                 << u"geöffnet"_s;
    QTest::newRow("baud panel") << PanelOperation::Rate << DriverFunction::SetBaudRate
                                << u"Fehler"_s << u"9600"_s;
    QTest::newRow("mode button") << PanelOperation::Mode << DriverFunction::SetBitMode
                                 << u"Fehler!"_s << u"Mode gesetzt"_s;
}

void tst_FailureReason::reasonUntilTheControlShowsSomethingElse() {
    QFETCH(PanelOperation, operation);
    QFETCH(DriverFunction, function);
    QFETCH(QString, failed);
    QFETCH(QString, succeeded);
    PanelFixture panel;
    TFRM_Main &form = *panel.form;
    if (operation == PanelOperation::Rate || operation == PanelOperation::Mode) {
        perform(form, PanelOperation::Open);
        QCOMPARE(form.ED_state->text(), u"geöffnet"_s);
    }
    if (operation == PanelOperation::Mode)
        chooseDirections(form, u"EAAAAAAE"_s);
    QWidget *control = outcomeControl(form, operation);

    const QString reason = HeldElsewhereReason;
    panel.driver.injectFault(function, FT_IO_ERROR, SimulatedDriver::Persistence::Once,
                             HeldElsewhere);
    expectNoLine();
    perform(form, operation);
    QCOMPARE(outcomeText(form, operation), failed);
    QCOMPARE(control->toolTip(), reason);
    QCOMPARE(control->accessibleDescription(), reason);
    QCOMPARE(accessibleDescription(control), reason);
    // Only the control that shows the failure carries it.
    for (QWidget *other : outcomeControls(form)) {
        if (other != control)
            QVERIFY2(other->toolTip().isEmpty(), qPrintable(other->objectName()));
    }

    // Another operation leaves it in place; the control's next outcome takes it away.
    click(form.but_search);
    if (operation != PanelOperation::Search)
        QCOMPARE(control->toolTip(), reason);
    perform(form, operation);
    QCOMPARE(outcomeText(form, operation), succeeded);
    QCOMPARE(control->toolTip(), QString());
    QCOMPARE(control->accessibleDescription(), QString());
    QCOMPARE(accessibleDescription(control), QString());
}

void tst_FailureReason::failureWithoutReasonTakesTheOldOneAway() {
    // The same failure text for another cause must not keep a reason that no longer holds.
    PanelFixture panel;
    TFRM_Main &form = *panel.form;
    const QString reason = HeldElsewhereReason;
    panel.driver.injectFault(DriverFunction::Open, FT_DEVICE_NOT_OPENED,
                             SimulatedDriver::Persistence::Once, HeldElsewhere);
    expectNoLine();
    click(form.but_open);
    QCOMPARE(form.ED_state->toolTip(), reason);
    panel.driver.injectFault(DriverFunction::Open, FT_DEVICE_NOT_OPENED);
    click(form.but_open);
    QCOMPARE(form.ED_state->text(), u"geschlossen"_s);
    QCOMPARE(form.ED_state->toolTip(), QString());
    QCOMPARE(form.ED_state->accessibleDescription(), QString());
}

void tst_FailureReason::reasonSetOnlyWhenItChanges_data() {
    QTest::addColumn<PanelOperation>("operation");
    QTest::addColumn<DriverFunction>("function");
    QTest::newRow("count field") << PanelOperation::Search << DriverFunction::ListDevices;
    QTest::newRow("state field") << PanelOperation::Open << DriverFunction::Open;
    QTest::newRow("baud panel") << PanelOperation::Rate << DriverFunction::SetBaudRate;
    QTest::newRow("mode button") << PanelOperation::Mode << DriverFunction::SetBitMode;
}

void tst_FailureReason::reasonSetOnlyWhenItChanges() {
    // An outcome that leaves the reason as it was (success after success, the same failure
    // again) sets no tool tip: the operation does not pay for telling the widget nothing new.
    QFETCH(PanelOperation, operation);
    QFETCH(DriverFunction, function);
    PanelFixture panel;
    TFRM_Main &form = *panel.form;
    if (operation == PanelOperation::Rate || operation == PanelOperation::Mode)
        perform(form, PanelOperation::Open);
    if (operation == PanelOperation::Mode)
        chooseDirections(form, u"EAAAAAAE"_s);
    QWidget *control = outcomeControl(form, operation);
    const ToolTipChanges changes(control);

    perform(form, operation);
    perform(form, operation);
    QCOMPARE(changes.count, 0);

    const QString reason = HeldElsewhereReason;
    panel.driver.injectFault(function, FT_IO_ERROR, SimulatedDriver::Persistence::UntilCleared,
                             HeldElsewhere);
    expectNoLine();
    perform(form, operation);
    QCOMPARE(changes.count, 1);
    perform(form, operation);
    QCOMPARE(changes.count, 1);
    QCOMPARE(control->toolTip(), reason);
    QCOMPARE(accessibleDescription(control), reason);

    panel.driver.clearFaults();
    perform(form, operation);
    QCOMPARE(changes.count, 2);
    QCOMPARE(control->toolTip(), QString());
    QCOMPARE(accessibleDescription(control), QString());
}

void tst_FailureReason::typingOverTheFailureTextTakesTheReason_data() {
    QTest::addColumn<PanelOperation>("operation");
    QTest::addColumn<DriverFunction>("function");
    QTest::newRow("count field") << PanelOperation::Search << DriverFunction::ListDevices;
    QTest::newRow("state field") << PanelOperation::Open << DriverFunction::Open;
}

void tst_FailureReason::typingOverTheFailureTextTakesTheReason() {
    // The two fields can be typed into; what the user wrote there has no reason behind it.
    QFETCH(PanelOperation, operation);
    QFETCH(DriverFunction, function);
    PanelFixture panel;
    TFRM_Main &form = *panel.form;
    auto *field = qobject_cast<QLineEdit *>(outcomeControl(form, operation));
    QVERIFY(field);
    const QString reason = HeldElsewhereReason;
    panel.driver.injectFault(function, FT_IO_ERROR, SimulatedDriver::Persistence::Once,
                             HeldElsewhere);
    expectNoLine();
    perform(form, operation);
    QCOMPARE(field->toolTip(), reason);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_X);
    QVERIFY2(field->text().endsWith(u'x'), qPrintable(field->text()));
    QCOMPARE(field->toolTip(), QString());
    QCOMPARE(field->accessibleDescription(), QString());
}

void tst_FailureReason::toolTipAppearsUnderTheMouse() {
    PanelFixture panel;
    TFRM_Main &form = *panel.form;
    const QString reason = u"Keine Berechtigung, das FTDI-Modul an USB-Bus 001, Gerät 002 zu "
                           "öffnen; die udev-Regel 60-orvant-panel.rules installieren (siehe "
                           "README, „Real hardware“) und das Modul neu einstecken."_s;
    panel.driver.injectFault(DriverFunction::Open, FT_DEVICE_NOT_OPENED,
                             SimulatedDriver::Persistence::Once,
                             {DriverProblemKind::NoPermission,
                              u"no permission to open the FTDI module on USB bus 001, device 002"_s,
                              {u"001"_s, u"002"_s}});
    expectNoLine();
    click(form.but_open);
    // The mouse comes to rest on the state field, as a user's does who wonders why.
    QTest::mouseMove(form.ED_state, form.ED_state->rect().center());
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), reason);
    QToolTip::hideText();
}

void tst_FailureReason::reasonThroughTheTrace() {
    // With --trace the window talks to the layer the trace watches, which hands the reason through.
    SimulatedDriver simulated;
    QStringList traced;
    ObservedDriver tracing(simulated);
    const CallTrace trace(tracing, [&traced](const QString &line) { traced.append(line); });
    TFRM_Main form(tracing);
    showWindow(form);
    const QString reason = u"Die serielle Schnittstelle /dev/ttyUSB0 des FTDI-Moduls an USB-Bus "
                           "001, Gerät 002 ist in minicom (pid 812) geöffnet; sie dort zuerst "
                           "schließen, dann erneut „öffnen“ drücken."_s;
    simulated.injectFault(
        DriverFunction::Open, FT_DEVICE_NOT_OPENED, SimulatedDriver::Persistence::Once,
        {DriverProblemKind::SerialPortInUse,
         u"the serial port /dev/ttyUSB0 of the FTDI module on USB bus 001, device 002 is open "
         "in minicom (pid 812)"_s,
         {u"001"_s, u"002"_s, u"/dev/ttyUSB0"_s, u"minicom (pid 812)"_s}});
    expectNoLine();
    click(form.but_open);
    QCOMPARE(form.ED_state->toolTip(), reason);
    QCOMPARE(form.ED_state->accessibleDescription(), reason);
    QCOMPARE(traced, QStringList{u"FT_Open(device=0) -> 3 FT_DEVICE_NOT_OPENED"_s});
}

void tst_FailureReason::eachRefusalToldOnStderr() {
    // The panel's start-up writes a line for each call that fails for a reason, in the words
    // of the tool tip; none for a failure without one, nor for a call that works.
    SimulatedDriver simulated;
    ToldProblems told(simulated);
    QVERIFY(told.lines.isEmpty());
    TFRM_Main form(told.driver);
    showWindow(form);
    simulated.injectFault(DriverFunction::Open, FT_DEVICE_NOT_OPENED,
                          SimulatedDriver::Persistence::UntilCleared, HeldElsewhere);
    click(form.but_open);
    click(form.but_open);
    simulated.clearFaults();
    simulated.injectFault(DriverFunction::Open, FT_DEVICE_NOT_OPENED);
    click(form.but_open);
    click(form.but_open);
    QCOMPARE(form.ED_state->text(), u"geöffnet"_s);
    QCOMPARE(told.lines, (QStringList{HeldElsewhereLine, HeldElsewhereLine}));
}

void tst_FailureReason::adviceByKind_data() {
    // What the user can do, in the words of the program that tells it: the panel, and the
    // module check, which has no button to press.
    QTest::addColumn<DriverProblemKind>("kind");
    QTest::addColumn<QString>("tryAgain");
    QTest::addColumn<QString>("sentence");
    const QString panel = u"press \"öffnen\" again"_s;
    const QString check = u"run the check again"_s;
    QTest::newRow("held, panel") << DriverProblemKind::HeldElsewhere << panel
                                 << u"X; close that program and press \"öffnen\" again."_s;
    QTest::newRow("held, check") << DriverProblemKind::HeldElsewhere << check
                                 << u"X; close that program and run the check again."_s;
    QTest::newRow("serial port, check") << DriverProblemKind::SerialPortInUse << check
                                        << u"X; close it there first, then run the check again."_s;
    QTest::newRow("no permission, check")
        << DriverProblemKind::NoPermission << check
        << u"X; install the udev rule 60-orvant-panel.rules (see README, \"Real hardware\") and "
           "plug the module in again."_s;
    QTest::newRow("giving back, panel")
        << DriverProblemKind::GivingBack << panel
        << u"X; press \"öffnen\" again in a few seconds, or unplug the module and plug it in "
           "again."_s;
    QTest::newRow("giving back, check")
        << DriverProblemKind::GivingBack << check
        << u"X; run the check again in a few seconds, or unplug the module and plug it in "
           "again."_s;
    QTest::newRow("library incomplete, panel")
        << DriverProblemKind::LibraryIncomplete << panel << u"X; no module can be reached."_s;
}

void tst_FailureReason::adviceByKind() {
    QFETCH(DriverProblemKind, kind);
    QFETCH(QString, tryAgain);
    QFETCH(QString, sentence);
    QCOMPARE(problemSentence({kind, u"X"_s}, tryAgain), sentence);
    if (tryAgain.startsWith(u"press"_s))
        QCOMPARE(TFRM_Main::reasonLine({kind, u"X"_s}), sentence);
}

void tst_FailureReason::windowSaysItInGerman_data() {
    // What happened is worded from the problem's values, the advice by kind; a problem made
    // without values keeps its text.
    QTest::addColumn<DriverProblem>("problem");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shown");
    const QStringList place{u"001"_s, u"002"_s};
    QTest::newRow("no permission")
        << DriverProblem{DriverProblemKind::NoPermission, u"x"_s, place} << u"öffnen"_s
        << u"Keine Berechtigung, das FTDI-Modul an USB-Bus 001, Gerät 002 zu öffnen; die "
           "udev-Regel 60-orvant-panel.rules installieren (siehe README, „Real hardware“) und "
           "das Modul neu einstecken."_s;
    QTest::newRow("held elsewhere, from the count")
        << DriverProblem{DriverProblemKind::HeldElsewhere, u"x"_s, place} << u"suchen"_s
        << HeldElsewhereReason;
    QTest::newRow("giving back, from the count")
        << DriverProblem{DriverProblemKind::GivingBack, u"x"_s, place} << u"suchen"_s
        << u"Das FTDI-Modul an USB-Bus 001, Gerät 002 wird noch an den seriellen Treiber des "
           "Kernels (ftdi_sio) zurückgegeben, der auf eine Antwort des Moduls wartet; in einigen "
           "Sekunden erneut „suchen“ drücken oder das Modul abziehen und wieder einstecken."_s;
    QTest::newRow("serial port, two programs")
        << DriverProblem{DriverProblemKind::SerialPortInUse, u"x"_s,
                         place + QStringList{u"/dev/ttyUSB1"_s,
                                             u"minicom (pid 812), screen (pid 907)"_s}}
        << u"öffnen"_s
        << u"Die serielle Schnittstelle /dev/ttyUSB1 des FTDI-Moduls an USB-Bus 001, Gerät 002 "
           "ist in minicom (pid 812), screen (pid 907) geöffnet; sie dort zuerst schließen, dann "
           "erneut „öffnen“ drücken."_s;
    QTest::newRow("library not loaded, three folders")
        << DriverProblem{DriverProblemKind::LibraryMissing,
                         u"x"_s,
                         {u"libftd2xx.so"_s, u"no such file"_s, u"/a"_s, u"/b"_s, u"/c"_s}}
        << u"öffnen"_s
        << u"Die D2XX-Bibliothek „libftd2xx.so“ konnte nicht aus /a, /b oder /c geladen werden "
           "(no such file); kein Modul ist erreichbar."_s;
    QTest::newRow("library not loaded from a path")
        << DriverProblem{DriverProblemKind::LibraryMissing,
                         u"x"_s,
                         {u"/opt/libftd2xx.so"_s, u"no such file"_s}}
        << u"öffnen"_s
        << u"Die D2XX-Bibliothek „/opt/libftd2xx.so“ konnte nicht geladen werden (no such file); "
           "kein Modul ist erreichbar."_s;
    QTest::newRow("library given as a relative path")
        << DriverProblem{DriverProblemKind::LibraryMissing, u"x"_s, {u"lib/ftd2xx.so"_s}}
        << u"öffnen"_s
        << u"Die D2XX-Bibliothek „lib/ftd2xx.so“ ist kein absoluter Pfad; kein Modul ist "
           "erreichbar."_s;
    QTest::newRow("library lacks two functions")
        << DriverProblem{DriverProblemKind::LibraryIncomplete,
                         u"x"_s,
                         {u"ftd2xx.dll"_s, u"FT_Write"_s, u"FT_Close"_s}}
        << u"öffnen"_s
        << u"Der D2XX-Bibliothek „ftd2xx.dll“ fehlen FT_Write, FT_Close; kein Modul ist "
           "erreichbar."_s;
    QTest::newRow("without values")
        << DriverProblem{DriverProblemKind::HeldElsewhere, u"module 0 is taken"_s} << u"öffnen"_s
        << u"Module 0 is taken; dieses Programm schließen und erneut „öffnen“ drücken."_s;
}

void tst_FailureReason::windowSaysItInGerman() {
    QFETCH(DriverProblem, problem);
    QFETCH(QString, button);
    QFETCH(QString, shown);
    QCOMPARE(TFRM_Main::reasonText(problem, button), shown);
}

void tst_FailureReason::vendorLibraryUnusable_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<DriverProblemKind>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("missing library")
        << u"/nonexistent/libftd2xx-missing.so"_s << DriverProblemKind::LibraryMissing
        << u"^orvant-panel: the D2XX library .*libftd2xx-missing.* could not be loaded .+; no "
           "module can be reached\\.$"_s
        << u"^Die D2XX-Bibliothek „/nonexistent/libftd2xx-missing.so“ konnte nicht geladen "
           "werden \\(.+\\); kein Modul ist erreichbar\\.$"_s;
    QTest::newRow("missing function")
        << FakeLibraryWithoutWrite << DriverProblemKind::LibraryIncomplete
        << u"^orvant-panel: the D2XX library .* lacks FT_Write; no module can be reached\\.$"_s
        << u"^Der D2XX-Bibliothek „.*libfake_ftd2xx_without_write\\.(so|dll)“ fehlt FT_Write; kein "
           "Modul ist erreichbar\\.$"_s;
}

void tst_FailureReason::vendorLibraryUnusable() {
    // Every operation fails, and each control that shows it says why.
    QFETCH(QString, library);
    QFETCH(DriverProblemKind, kind);
    QFETCH(QString, line);
    QFETCH(QString, shown);
    const QRegularExpression stderrLine(line);
    expectNoLine();
    D2xxDriver backend(library);
    // The panel's start-up tells it once, before the window shows.
    ToldProblems told(backend);
    QVERIFY2(told.toldOnce(stderrLine), qPrintable(told.lines.join(u'\n')));
    Driver &driver = told.driver;
    QCOMPARE(driver.lastProblem().kind, kind);
    const QString reason = TFRM_Main::reasonText(driver.lastProblem());
    QVERIFY2(QRegularExpression(shown).match(reason).hasMatch(), qPrintable(reason));

    TFRM_Main form(driver);
    showWindow(form);
    for (QWidget *control : outcomeControls(form))
        QCOMPARE(control->toolTip(), QString());
    click(form.but_search);
    QCOMPARE(form.ED_count->text(), u"Fehler"_s);
    click(form.but_open);
    QCOMPARE(form.ED_state->text(), u"geschlossen"_s);
    chooseDirections(form, u"AAAAAAAA"_s);
    click(form.BUT_BitMode);
    QCOMPARE(form.BUT_BitMode->text(), u"Fehler!"_s);
    for (QWidget *control :
         {static_cast<QWidget *>(form.ED_count), static_cast<QWidget *>(form.ED_state),
          static_cast<QWidget *>(form.BUT_BitMode)}) {
        QCOMPARE(control->toolTip(), reason);
        QCOMPARE(control->accessibleDescription(), reason);
        QCOMPARE(accessibleDescription(control), reason);
    }
    // The rate list stays shut without an open module; its panel says nothing.
    QCOMPARE(form.PAN_Baud->toolTip(), QString());
}

void tst_FailureReason::vendorLibraryFailureWithoutReason() {
    // A status of the library itself says no more than the failure text.
    FakeD2xxState *state = stateOf(FakeLibrary);
    QVERIFY2(state, qPrintable(FakeLibrary));
    *state = FakeD2xxState{};
    state->status[int(FakeD2xxFunction::Open)] = FT_DEVICE_NOT_OPENED;
    D2xxDriver driver(FakeLibrary);
    QVERIFY(driver.isLoaded());
    TFRM_Main form(driver);
    showWindow(form);
    click(form.but_open);
    QCOMPARE(form.ED_state->text(), u"geschlossen"_s);
    QCOMPARE(form.ED_state->toolTip(), QString());
    QVERIFY(driver.lastProblem().isNone());
    *state = FakeD2xxState{};
}

void tst_FailureReason::noModuleFoundSaysHowToTryThePanel_data() {
    // On a backend for real modules, a count of none says how to try the panel without one:
    // in the count field while it shows the 0, on stderr once a run.
    QTest::addColumn<bool>("hardware");
    QTest::newRow("hardware backend") << true;
    QTest::newRow("simulated backend") << false;
}

void tst_FailureReason::noModuleFoundSaysHowToTryThePanel() {
    QFETCH(bool, hardware);
    SimulatedDriver simulated;
    ToldProblems told(simulated);
    told.problems.setHintWhenNoModule(hardware);
    TFRM_Main form(told.driver);
    form.setHintWhenNoModule(hardware);
    showWindow(form);
    const QString hint = hardware ? u"Kein Modul gefunden. Ohne Modul lässt sich das "
                                    "Testprogramm an einem simulierten Modul ausprobieren: "
                                    "orvant-panel --driver simulated"_s
                                  : QString();
    const QStringList line = hardware ? QStringList{u"orvant-panel: no module found; to try the "
                                                    "panel without one, start it as "
                                                    "'orvant-panel --driver simulated'."_s}
                                      : QStringList();

    click(form.but_search);
    QCOMPARE(form.ED_count->text(), u"1"_s);
    QCOMPARE(form.ED_count->toolTip(), QString());
    simulated.unplug(0);
    click(form.but_search);
    QCOMPARE(form.ED_count->text(), u"0"_s);
    QCOMPARE(form.ED_count->toolTip(), hint);
    QCOMPARE(accessibleDescription(form.ED_count), hint);
    QCOMPARE(told.lines, line);
    // Found again, the note goes; none again, it is back in the field, not on stderr.
    simulated.replug(0);
    click(form.but_search);
    QCOMPARE(form.ED_count->toolTip(), QString());
    simulated.unplug(0);
    click(form.but_search);
    click(form.but_search);
    QCOMPARE(form.ED_count->toolTip(), hint);
    QCOMPARE(told.lines, line);
    // A failed count shows its own reason, or none.
    simulated.injectFault(DriverFunction::ListDevices, FT_IO_ERROR);
    click(form.but_search);
    QCOMPARE(form.ED_count->text(), u"Fehler"_s);
    QCOMPARE(form.ED_count->toolTip(), QString());
}

void tst_FailureReason::lookUpsOfAnOpenAreTheOpen_data() {
    // The module the command line chose is looked up by "öffnen" with counts and listings of
    // its own: on stderr these are "öffnen"'s, never "suchen"'s, and a count of none among them
    // brings no hint (the line on the missing module says why), which the user's own
    // "suchen" then gives.
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("modules");
    QTest::addColumn<bool>("givingBack");
    QTest::addColumn<QStringList>("told");
    const QString hint = ProblemLines::NoModuleLine;
    const auto givenBack = [](QStringView button) {
        return u"orvant-panel: the FTDI module on USB bus 001, device 002 is being given back to "
               "the serial driver; press \"%1\" again in a few seconds, or unplug the module "
               "and plug it in again."_s.arg(button);
    };
    QTest::newRow("by number, none attached")
        << QString() << 0 << false
        << QStringList{u"orvant-panel: there is no module 0 to open (--device counts from 0): no "
                       "module is attached."_s,
                       hint};
    QTest::newRow("by serial number, none attached")
        << u"SIM00001"_s << 0 << false
        << QStringList{u"orvant-panel: there is no module with the serial number 'SIM00001' to "
                       "open: no module is attached."_s,
                       hint};
    QTest::newRow("by serial number, while given back")
        << u"SIM00001"_s << 1 << true << QStringList{givenBack(u"öffnen"), givenBack(u"suchen")};
}

void tst_FailureReason::lookUpsOfAnOpenAreTheOpen() {
    QFETCH(QString, serial);
    QFETCH(int, modules);
    QFETCH(bool, givingBack);
    QFETCH(QStringList, told);
    // As the panel's start-up makes it on a backend for real modules.
    SimulatedDriver simulated(modules);
    ObservedDriver observed(simulated);
    QStringList lines;
    const auto sink = [&lines](const QString &line) { lines.append(line); };
    ProblemLines problems(observed, sink);
    problems.setHintWhenNoModule(true);
    ModuleChoice choice(observed, serial, sink);
    problems.setOpening([&choice] { return choice.isOpening(); });
    TFRM_Main form(choice);
    showWindow(form);
    const auto giveBack = [&] {
        if (givingBack)
            simulated.injectFault(
                DriverFunction::ListDevices, FT_IO_ERROR, SimulatedDriver::Persistence::Once,
                {DriverProblemKind::GivingBack,
                 u"the FTDI module on USB bus 001, device 002 is being given back to the serial "
                 "driver"_s,
                 {u"001"_s, u"002"_s}});
    };
    giveBack();
    click(form.but_open);
    QCOMPARE(form.ED_state->text(), u"geschlossen"_s);
    giveBack();
    click(form.but_search);
    QCOMPARE(lines, told);
}

QTEST_MAIN(tst_FailureReason)
#include "tst_failurereason.moc"
