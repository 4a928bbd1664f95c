// SPDX-License-Identifier: MIT
// The panel on the libftdi backend against the emulated FT232R of the backend's own tests:
// failing requests, calls on a closed handle, the module pulled out around each operation,
// how long "Trennen" waits for the serial driver's probe, and 10,000 open/close cycles with no
// descriptors, contexts or memory left behind.

#include "driver/libftdi/libftdidriver.h"
#include "emulatedft232r.h"
#include "reliability/contextcounter.h"
#include "reliability/paneloperations.h"
#include "reliability/processresources.h"
#include "testmain.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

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

// How long a test waits for the give-back to the serial driver to end: far beyond the probe
// of any row, and beyond any delay of a busy machine.
constexpr std::chrono::milliseconds GiveBackEnds = 30s;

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
    void disconnectWhileTheSerialDriverProbes_data();
    void disconnectWhileTheSerialDriverProbes();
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

void tst_LibftdiFaults::disconnectWhileTheSerialDriverProbes_data() {
    // How long the kernel's probe of ftdi_sio holds the attach; the shortest and longest time
    // "Trennen" may take then. It waits for the probe up to LibftdiDriver::GiveBackWaitMs, so
    // that the serial driver is back when it returns, and leaves a longer probe to the
    // background: a close that waited for the whole probe takes at least the probe's time, one
    // that did not wait at all takes none of it.
    QTest::addColumn<int>("probeMs");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("atMostMs");
    QTest::newRow("probe of 0.1 s: waited for") << 100 << 100 << 2000;
    QTest::newRow("probe of 4 s: waited for 0.3 s, then left to the background")
        << 4000 << LibftdiDriver::GiveBackWaitMs << 2000;
}

void tst_LibftdiFaults::disconnectWhileTheSerialDriverProbes() {
    QFETCH(int, probeMs);
    QFETCH(int, atLeastMs);
    QFETCH(int, atMostMs);
    {
        LibftdiPanel panel(*m_device);
        TFRM_Main &f = panel.form;
        click(f.but_open);
        QCOMPARE(f.ED_state->text(), u"geöffnet"_s);
        m_device->setSerialDriverProbe(std::chrono::milliseconds(probeMs));
        QElapsedTimer disconnect;
        disconnect.start();
        click(f.BUT_discon);
        const qint64 tookMs = disconnect.elapsed();
        const QString boundOnReturn = m_device->boundDriver();
        // The channel is released before the give-back starts.
        QVERIFY(!m_device->isClaimed());
        QVERIFY2(tookMs >= atLeastMs && tookMs <= atMostMs,
                 qPrintable(u"\"Trennen\" took %1 ms"_s.arg(tookMs)));
        // A probe that outlasts the wait is not over when the window answers.
        if (probeMs > atMostMs)
            QCOMPARE(boundOnReturn, QString());
        // The give-back goes on and ends with the serial driver bound, whoever waits for it.
        QVERIFY(!panel.driver.givingBack(GiveBackEnds));
        QCOMPARE(m_device->boundDriver(), QString::fromLatin1(EmulatedFt232r::SerialDriver));
    }
    QCOMPARE(m_device->driverEvents(),
             QStringList({u"detached ftdi_sio"_s, u"attached ftdi_sio"_s}));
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
        // What the close leaves is counted once its give-back has ended: "Trennen" waits for
        // it only so long (disconnectWhileTheSerialDriverProbes), and a busy machine may
        // hold the give-back's thread longer.
        const bool givenBack = !panel.driver.givingBack(GiveBackEnds);
        m_device->clearLog();
        if (!opened || !givenBack || liveFtdiContexts() != 0 || liveLibusbContexts() != 0 ||
            m_device->isClaimed())
            return QStringLiteral("cycle %1: window shows %2, %3 libftdi and %4 libusb contexts%5")
                .arg(index)
                .arg(f.ED_state->text())
                .arg(liveFtdiContexts())
                .arg(liveLibusbContexts())
                .arg(givenBack ? QString() : QStringLiteral(", the give-back still runs"));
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
