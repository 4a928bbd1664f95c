// SPDX-License-Identifier: MIT
// The panel on the vendor-library backend when the library is missing or incomplete, when
// every call fails, when the module goes away, and over many open/close cycles. The library
// is the fake one of the backend's own tests.

#include "driver/d2xx/d2xxdriver.h"
#include "fakelibraries.h"
#include "reliability/paneloperations.h"
#include "reliability/processresources.h"
#include "testmain.h"
#include "testsupport.h"
#include "toldproblems.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLibrary>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

void setStatus(FakeD2xxState &state, FakeD2xxFunction function, std::uint32_t status) {
    state.status[static_cast<int>(function)] = status;
}

// What the vendor library answers once its module is pulled out: no device to count or
// open, and an I/O error for everything done on the old handle.
void pullModule(FakeD2xxState &state) {
    state.deviceCount = 0;
    setStatus(state, FakeD2xxFunction::Open, FT_DEVICE_NOT_FOUND);
    for (FakeD2xxFunction function : {FakeD2xxFunction::SetBaudRate, FakeD2xxFunction::SetBitMode,
                                      FakeD2xxFunction::Write, FakeD2xxFunction::Close})
        setStatus(state, function, FT_IO_ERROR);
}

QList<FakeD2xxFunction> functionsCalled(const FakeD2xxState &state) {
    QList<FakeD2xxFunction> functions;
    for (int index = 0; index < state.callCount; ++index)
        functions.append(state.calls[index].function);
    return functions;
}

// A shown window on the backend.
struct D2xxPanel {
    explicit D2xxPanel(const QString &library)
        : driver(library)
        , told(driver)
        , form(told.driver) {
        showWindow(form);
    }

    D2xxDriver driver;
    // The driver as the panel's start-up hands it to the window.
    ToldProblems told;
    TFRM_Main form;
};

} // namespace

class tst_D2xxFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void unusableLibrary_data();
    void unusableLibrary();
    void everyCallFailing_data();
    void everyCallFailing();
    void modulePulledOut_data();
    void modulePulledOut();
    void openCloseCycles();

private:
    FakeD2xxState *m_state = nullptr;
};

void tst_D2xxFaults::initTestCase() {
    setUpTestApplication();
    m_state = stateOf(FakeLibrary);
    QVERIFY2(m_state, qPrintable(FakeLibrary));
}

void tst_D2xxFaults::init() {
    *m_state = FakeD2xxState{};
}

void tst_D2xxFaults::unusableLibrary_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("message");
    QTest::newRow("library missing")
        << u"/nonexistent/libftd2xx-missing.so"_s << u"could not be loaded"_s;
    QTest::newRow("FT_Write missing") << FakeLibraryWithoutWrite << u"lacks FT_Write"_s;
}

void tst_D2xxFaults::unusableLibrary() {
    // The panel starts and every operation reports its failure; the rate list is never
    // offered because no open succeeded.
    QFETCH(QString, library);
    QFETCH(QString, message);
    FakeD2xxState *incomplete = stateOf(FakeLibraryWithoutWrite);
    QVERIFY(incomplete);
    *incomplete = FakeD2xxState{};
    D2xxPanel panel(library);
    QVERIFY2(panel.told.toldOnce(QRegularExpression(QRegularExpression::escape(message))),
             qPrintable(panel.told.lines.join(u'\n')));
    TFRM_Main &f = panel.form;
    prepareLines(f);
    for (PanelOperation operation :
         {PanelOperation::Search, PanelOperation::Open, PanelOperation::Mode,
          PanelOperation::AllHigh, PanelOperation::AllLow, PanelOperation::SetOutputs,
          PanelOperation::Close})
        performRepeatably(f, operation);
    QCOMPARE(reports(f), u"Fehler | geschlossen |  | Fehler!"_s);
    QVERIFY(!f.CB_Baud->isEnabled());
    QTest::mouseClick(f.CB_Baud, Qt::LeftButton, {}, QPoint(f.CB_Baud->width() - 6, 10));
    QVERIFY(!f.CB_Baud->view()->isVisible());
    // Not one call reached what there is of the library.
    QCOMPARE(incomplete->callCount, 0);
}

void tst_D2xxFaults::everyCallFailing_data() {
    QTest::addColumn<FT_STATUS>("status");
    for (FT_STATUS status : {FT_INVALID_HANDLE, FT_DEVICE_NOT_FOUND, FT_DEVICE_NOT_OPENED,
                             FT_IO_ERROR, FT_INSUFFICIENT_RESOURCES, FT_INVALID_PARAMETER,
                             FT_INVALID_BAUD_RATE, FT_NOT_SUPPORTED, FT_OTHER_ERROR})
        QTest::addRow("status %u", unsigned(status)) << status;
}

void tst_D2xxFaults::everyCallFailing() {
    QFETCH(FT_STATUS, status);
    D2xxPanel panel(FakeLibrary);
    TFRM_Main &f = panel.form;
    perform(f, PanelOperation::Open);
    QCOMPARE(f.ED_state->text(), u"geöffnet"_s);
    prepareLines(f);
    m_state->callCount = 0;
    for (int function = 0; function < FakeD2xxState::FunctionCount; ++function)
        m_state->status[function] = status;

    for (PanelOperation operation :
         {PanelOperation::Search, PanelOperation::Rate, PanelOperation::Mode,
          PanelOperation::AllHigh, PanelOperation::AllLow, PanelOperation::SetOutputs,
          PanelOperation::Close, PanelOperation::Open})
        performRepeatably(f, operation);
    QCOMPARE(reports(f), u"Fehler | geschlossen | Fehler | Fehler!"_s);
    using F = FakeD2xxFunction;
    QCOMPARE(functionsCalled(*m_state),
             QList<F>({F::ListDevices, F::SetBaudRate, F::SetBitMode, F::Write, F::Write, F::Write,
                       F::Close, F::Open}));
    // The library let go of the handle at FT_Close although it failed; a second close stays
    // in the backend.
    perform(f, PanelOperation::Close);
    QCOMPARE(m_state->callCount, 8);
}

void tst_D2xxFaults::modulePulledOut_data() {
    addPulledOutRows();
}

void tst_D2xxFaults::modulePulledOut() {
    // The operation with the module in (the open itself comes first where it is not the
    // operation under test), then after the module was pulled out.
    QFETCH(PanelOperation, operation);
    QFETCH(QString, before);
    QFETCH(QString, after);
    D2xxPanel panel(FakeLibrary);
    TFRM_Main &f = panel.form;
    if (operation != PanelOperation::Open)
        perform(f, PanelOperation::Open);
    prepareLines(f);
    if (operation == PanelOperation::Open)
        QCOMPARE(reports(f), u"Anzahl | Zustand |  | Konfiguration programmieren"_s);
    performRepeatably(f, operation);
    QCOMPARE(reports(f), before);
    pullModule(*m_state);
    performRepeatably(f, operation);
    QCOMPARE(reports(f), after);
}

void tst_D2xxFaults::openCloseCycles() {
    // Every handle the library gave out is closed again; the process holds no more
    // descriptors or memory after 10,000 cycles than after the first few hundred.
    D2xxPanel panel(FakeLibrary);
    TFRM_Main &f = panel.form;
    const auto cycle = [&](int index) {
        m_state->callCount = 0;
        click(f.but_open);
        const bool opened = f.ED_state->text() == u"geöffnet"_s && m_state->openHandles == 1;
        click(f.BUT_discon);
        if (!opened || m_state->openHandles != 0 || m_state->callCount != 2)
            return QStringLiteral("cycle %1: window shows %2, %3 handles open, %4 calls")
                .arg(index)
                .arg(f.ED_state->text())
                .arg(m_state->openHandles)
                .arg(m_state->callCount);
        return QString();
    };
    verifyEndurance(cycle);
}

ORVANT_TEST_MAIN(tst_D2xxFaults)
#include "tst_d2xxfaults.moc"
