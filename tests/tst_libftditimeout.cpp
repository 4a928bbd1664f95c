// SPDX-License-Identifier: MIT
// The libftdi backend on the emulated FT232R when the module stops answering: a control
// request (the pins read among them) or a bulk write that never completes fails its call within a
// second and a half (the backend's USB timeout and the cancel of the transfer), the window shows
// that operation's failure text, and the module works again for the next call.

#include "panelsteps.h"
#include "testsupport.h"

#include "driver/libftdi/libftdidriver.h"
#include "emulatedft232r.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

using Transfer = EmulatedFt232r::Transfer;

namespace {

// What a user may wait for a module that does not answer.
constexpr qint64 LongestWaitMs = 1500;

// Runs action and returns how long it took, in milliseconds.
qint64 timed(const std::function<void()> &action) {
    QElapsedTimer timer;
    timer.start();
    action();
    return timer.elapsed();
}

} // namespace

class tst_LibftdiTimeout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void deadModuleFailsTheCall_data();
    void deadModuleFailsTheCall();
    void deadModuleFailsTheOpen();
    void windowShowsTheFailure_data();
    void windowShowsTheFailure();

private:
    // Checks that the last transfer was the unanswered one, given up by the host.
    void verifyLastTransferCancelled();

    std::unique_ptr<EmulatedFt232r> m_device;
};

void tst_LibftdiTimeout::initTestCase() {
    setUpTestApplication();
    ORVANT_SKIP_WITHOUT_EMULATED_FT232R();
    QVERIFY(LibftdiDriver::UsbTimeoutMs < 1000);
}

void tst_LibftdiTimeout::init() {
    ORVANT_PLUG_IN_EMULATED_FT232R(m_device);
}

void tst_LibftdiTimeout::cleanup() {
    m_device.reset();
}

void tst_LibftdiTimeout::verifyLastTransferCancelled() {
    const QList<Transfer> transfers = m_device->transfers();
    QVERIFY(!transfers.isEmpty());
    QCOMPARE(transfers.last().status, -ENOENT);
}

void tst_LibftdiTimeout::deadModuleFailsTheCall_data() {
    QTest::addColumn<ModuleCall>("call");
    // The control request left unanswered, or -1 for the bulk write.
    QTest::addColumn<int>("request");
    QTest::newRow("baud rate (control request)")
        << ModuleCall::BaudRate << int(Ft232r::SetBaudRate);
    QTest::newRow("bit mode (control request)") << ModuleCall::BitMode << int(Ft232r::SetBitMode);
    QTest::newRow("write (bulk transfer)") << ModuleCall::Write << -1;
    QTest::newRow("read pins (control request)") << ModuleCall::ReadPins << int(Ft232r::ReadPins);
}

void tst_LibftdiTimeout::deadModuleFailsTheCall() {
    QFETCH(ModuleCall, call);
    QFETCH(int, request);
    LibftdiDriver driver{m_device->serialPortRoots()};
    FT_HANDLE handle = nullptr;
    QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_OK));
    std::uint32_t written = 77;
    const auto makeCall = [&] { return callModule(driver, handle, call, &written); };
    if (request < 0)
        m_device->ignoreNextBulkOut();
    else
        m_device->ignoreNextRequest(std::uint8_t(request));

    FT_STATUS status = FT_OK;
    const qint64 elapsed = timed([&] { status = makeCall(); });
    qInfo("%s on a module that does not answer: failed after %lld ms", QTest::currentDataTag(),
          elapsed);
    QCOMPARE(status, FT_STATUS(FT_IO_ERROR));
    QVERIFY2(elapsed < LongestWaitMs, qPrintable(QString::number(elapsed)));
    // It failed because the module did not answer in time, not for some other reason.
    QVERIFY2(elapsed >= LibftdiDriver::UsbTimeoutMs / 2, qPrintable(QString::number(elapsed)));
    verifyLastTransferCancelled();
    if (call == ModuleCall::Write)
        QCOMPARE(written, 0u);

    // The module answers again, and the same handle works at once.
    m_device->clearLog();
    const qint64 next = timed([&] { status = makeCall(); });
    QCOMPARE(status, FT_STATUS(FT_OK));
    QVERIFY2(next < LibftdiDriver::UsbTimeoutMs / 2, qPrintable(QString::number(next)));
    QCOMPARE(m_device->transfers().size(), 1);
    QCOMPARE(m_device->transfers().first().status, 0);
    if (call == ModuleCall::Write)
        QCOMPARE(written, 1u);
    QCOMPARE(driver.FT_Close(handle), FT_STATUS(FT_OK));
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
}

void tst_LibftdiTimeout::deadModuleFailsTheOpen() {
    // The chip takes the claim and never answers its reset.
    m_device->ignoreNextRequest(Ft232r::Reset);
    LibftdiDriver driver{m_device->serialPortRoots()};
    FT_HANDLE handle = nullptr;
    FT_STATUS status = FT_OK;
    const qint64 elapsed = timed([&] { status = driver.FT_Open(0, &handle); });
    qInfo("open of a module that does not answer: failed after %lld ms", elapsed);
    QCOMPARE(status, FT_STATUS(FT_IO_ERROR));
    QVERIFY2(elapsed < LongestWaitMs, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed >= LibftdiDriver::UsbTimeoutMs / 2, qPrintable(QString::number(elapsed)));
    verifyLastTransferCancelled();
    // The open had taken the channel from the serial driver, so it asks for it to be given
    // back.
    QCOMPARE(m_device->driverRequests(), (QStringList{u"disconnect-claim 0"_s, u"connect 0"_s}));
}

void tst_LibftdiTimeout::windowShowsTheFailure_data() {
    QTest::addColumn<PanelOperation>("operation");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("success");
    QTest::newRow("baud rate") << PanelOperation::Rate << u"Fehler"_s << u"9600"_s;
    QTest::newRow("line directions") << PanelOperation::Mode << u"Fehler!"_s << u"Mode gesetzt"_s;
}

void tst_LibftdiTimeout::windowShowsTheFailure() {
    QFETCH(PanelOperation, operation);
    QFETCH(QString, failure);
    QFETCH(QString, success);
    LibftdiDriver driver{m_device->serialPortRoots()};
    TFRM_Main form(driver);
    showWindow(form);
    click(form.but_open);
    QCOMPARE(form.ED_state->text(), u"geöffnet"_s);
    chooseDirections(form, u"EEEEEEEE"_s);
    const bool baud = operation == PanelOperation::Rate;
    const auto operate = [&] { perform(form, operation); };
    const auto shown = [&] { return baud ? form.PAN_Baud->caption() : form.BUT_BitMode->text(); };

    m_device->ignoreNextRequest(baud ? Ft232r::SetBaudRate : Ft232r::SetBitMode);
    const qint64 elapsed = timed(operate);
    qInfo("%s in the window on a module that does not answer: %lld ms",
          qPrintable(operationName(operation)), elapsed);
    QCOMPARE(shown(), failure);
    QVERIFY2(elapsed < LongestWaitMs, qPrintable(QString::number(elapsed)));
    verifyLastTransferCancelled();

    // Once the module answers, the same operation works.
    operate();
    QCOMPARE(shown(), success);
    click(form.BUT_discon);
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
}

QTEST_MAIN(tst_LibftdiTimeout)
#include "tst_libftditimeout.moc"
