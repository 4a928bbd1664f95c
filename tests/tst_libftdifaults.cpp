// SPDX-License-Identifier: MIT
// The panel on the libftdi backend against the emulated FT232R of the backend's own tests:
// failing requests, calls on a closed handle, the module pulled out around each operation,
// and 10,000 open/close cycles with no descriptors, contexts or memory left behind.

#include "driver/libftdi/libftdidriver.h"
#include "emulatedft232r.h"
#include "reliability/contextcounter.h"
#include "reliability/paneloperations.h"
#include "reliability/processresources.h"
#include "testmain.h"
#include "testsupport.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A shown window on the backend, whose check of the serial port looks at this process only.
struct LibftdiPanel {
    explicit LibftdiPanel(const EmulatedFt232r &device)
        : driver(device.serialPortRoots()) {
        showWindow(form);
    }

    LibftdiDriver driver;
    TFRM_Main form{driver};
};

const QString Opened = u"Anzahl | geöffnet |  | Konfiguration programmieren"_s;

} // namespace

class tst_LibftdiFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void failingCall_data();
    void failingCall();
    void modulePulledOut_data();
    void modulePulledOut();
    void openCloseCycles();

private:
    std::unique_ptr<EmulatedFt232r> m_device;
};

void tst_LibftdiFaults::initTestCase() {
    setUpTestApplication();
    ORVANT_SKIP_WITHOUT_EMULATED_FT232R();
}

void tst_LibftdiFaults::init() {
    ORVANT_PLUG_IN_EMULATED_FT232R(m_device);
}

void tst_LibftdiFaults::cleanup() {
    m_device.reset();
    QCOMPARE(liveFtdiContexts(), 0);
    QCOMPARE(liveLibusbContexts(), 0);
}

enum class Failure { StallRate, StallMode, StallWrite, ClosedHandle, AlreadyOpen };

void tst_LibftdiFaults::failingCall_data() {
    // After a successful open, one call fails in the way named; shown: the window after it.
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<PanelOperation>("operation");
    QTest::addColumn<QString>("shown");
    QTest::newRow("rate request stalled")
        << Failure::StallRate << PanelOperation::Rate
        << u"Anzahl | geöffnet | Fehler | Konfiguration programmieren"_s;
    QTest::newRow("mode request stalled")
        << Failure::StallMode << PanelOperation::Mode << u"Anzahl | geöffnet |  | Fehler!"_s;
    QTest::newRow("all high, transfer stalled")
        << Failure::StallWrite << PanelOperation::AllHigh << Opened;
    QTest::newRow("all low, transfer stalled")
        << Failure::StallWrite << PanelOperation::AllLow << Opened;
    QTest::newRow("outputs, transfer stalled")
        << Failure::StallWrite << PanelOperation::SetOutputs << Opened;
    QTest::newRow("rate on the closed handle")
        << Failure::ClosedHandle << PanelOperation::Rate
        << u"Anzahl | geöffnet | Fehler | Konfiguration programmieren"_s;
    QTest::newRow("mode on the closed handle")
        << Failure::ClosedHandle << PanelOperation::Mode << u"Anzahl | geöffnet |  | Fehler!"_s;
    QTest::newRow("write on the closed handle")
        << Failure::ClosedHandle << PanelOperation::AllHigh << Opened;
    QTest::newRow("close of the closed handle")
        << Failure::ClosedHandle << PanelOperation::Close << Opened;
    QTest::newRow("open while open") << Failure::AlreadyOpen << PanelOperation::Open
                                     << u"Anzahl | geschlossen |  | Konfiguration programmieren"_s;
}

void tst_LibftdiFaults::failingCall() {
    QFETCH(Failure, failure);
    QFETCH(PanelOperation, operation);
    QFETCH(QString, shown);
    {
        LibftdiPanel panel(*m_device);
        TFRM_Main &f = panel.form;
        perform(f, PanelOperation::Open);
        QCOMPARE(reports(f), Opened);
        prepareLines(f);
        switch (failure) {
        case Failure::StallRate:
            m_device->stallNextRequest(Ft232r::SetBaudRate);
            break;
        case Failure::StallMode:
            m_device->stallNextRequest(Ft232r::SetBitMode);
            break;
        case Failure::StallWrite:
            m_device->stallNextBulkOut();
            break;
        case Failure::ClosedHandle:
            perform(f, PanelOperation::Close);
            break;
        case Failure::AlreadyOpen:
            break;
        }
        const int transfers = int(m_device->transfers().size());
        performRepeatably(f, operation);
        QCOMPARE(reports(f), shown);
        // A closed handle never reaches the module.
        if (failure == Failure::ClosedHandle)
            QCOMPARE(int(m_device->transfers().size()), transfers);
        // The same operation works again once the module answers (or is opened again).
        if (failure == Failure::ClosedHandle)
            perform(f, PanelOperation::Open);
        if (operation != PanelOperation::Open && operation != PanelOperation::Close) {
            performRepeatably(f, operation);
            QVERIFY(!reports(f).contains(u"Fehler"_s));
        }
    }
    // The window's handle was never closed; the backend gives the channel back when it goes.
    QCOMPARE(liveFtdiContexts(), 0);
    QCOMPARE(m_device->boundDriver(), QString::fromLatin1(EmulatedFt232r::SerialDriver));
}

void tst_LibftdiFaults::modulePulledOut_data() {
    addPulledOutRows();
}

void tst_LibftdiFaults::modulePulledOut() {
    // The operation with the module in (after the open, where that is not the operation under
    // test), then once the module was pulled out; then the window is closed.
    QFETCH(PanelOperation, operation);
    QFETCH(QString, before);
    QFETCH(QString, after);
    {
        LibftdiPanel panel(*m_device);
        TFRM_Main &f = panel.form;
        if (operation != PanelOperation::Open)
            perform(f, PanelOperation::Open);
        prepareLines(f);
        performRepeatably(f, operation);
        QCOMPARE(reports(f), before);
        m_device->unplug();
        performRepeatably(f, operation);
        QCOMPARE(reports(f), after);
        // Closing what is left of the channel must not fail the process either.
        perform(f, PanelOperation::Close);
        QCOMPARE(reports(f), after);
    }
    QCOMPARE(liveFtdiContexts(), 0);
}

void tst_LibftdiFaults::openCloseCycles() {
    // Each cycle takes the channel from the kernel's driver and gives it back; after 10,000 the
    // process holds no more descriptors, contexts or memory than after the first few hundred.
    LibftdiPanel panel(*m_device);
    TFRM_Main &f = panel.form;
    const auto cycle = [&](int index) {
        click(f.but_open);
        const bool opened = f.ED_state->text() == u"geöffnet"_s && liveFtdiContexts() == 1;
        click(f.BUT_discon);
        m_device->clearLog();
        if (!opened || liveFtdiContexts() != 0 || liveLibusbContexts() != 0 ||
            m_device->isClaimed())
            return QStringLiteral("cycle %1: window shows %2, %3 libftdi and %4 libusb contexts")
                .arg(index)
                .arg(f.ED_state->text())
                .arg(liveFtdiContexts())
                .arg(liveLibusbContexts());
        return QString();
    };
    EnduranceLimits limits;
    limits.memoryTolerance = std::int64_t(2) << 20;
    // The emulation keeps every request about the kernel's driver and every change of its
    // binding, four short strings a cycle that clearLog() does not drop; allow for them.
    limits.keptOnPurpose = [this] {
        const qsizetype logged =
            m_device->driverEvents().size() + m_device->driverRequests().size();
#ifdef __SANITIZE_ADDRESS__
        // AddressSanitizer adds a header and red zones to each of them.
        constexpr std::int64_t BytesPerEntry = 256;
#else
        constexpr std::int64_t BytesPerEntry = 128;
#endif
        qInfo("%lld driver events and requests logged", static_cast<long long>(logged));
        return std::int64_t(logged) * BytesPerEntry;
    };
    // The emulation's own sockets and the preload's files come and go by one or two; a
    // descriptor lost per cycle would be thousands.
    limits.descriptorSlack = 4;
    verifyEndurance(cycle, limits);
}

ORVANT_TEST_MAIN(tst_LibftdiFaults)
#include "tst_libftdifaults.moc"
