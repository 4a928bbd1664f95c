// SPDX-License-Identifier: MIT
// The libftdi backend on the real libftdi1 and libusb, against an FT232R emulated with
// umockdev: the USB requests that reach the module, the kernel's serial driver given up on
// open and back on close, and failures (stalls, no permission). What every backend keeps
// (handles, failed opens, lists, a module pulled out, the window on it, the close on
// destruction) is the driver contract's, tst_contract_libftdi.

#include "panelsteps.h"
#include "testsupport.h"
#include "toldproblems.h"

#include "app/modulechoice.h"
#include "app/panelstartup.h"
#include "driver/libftdi/libftdidriver.h"
#include "emulatedft232r.h"
#include "moduleview/linelamp.h"
#include "moduleview/virtualmodulepanel.h"
#include "moduleview/virtualmoduleview.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

using Transfer = EmulatedFt232r::Transfer;

namespace {

// How the rate is set around the bit mode, which must not change the divisor sent.
enum class CallOrder { RateOnly, RateThenMode, ModeThenRate, ModeOffAgain };

// Each order is paired with the text that goes into the row names of baudDivisor_data(). An order
// added to the enum needs an entry here and a case in the switch of baudDivisor().
constexpr std::pair<CallOrder, const char *> CallOrders[] = {
    {CallOrder::RateOnly, "rate only"},
    {CallOrder::RateThenMode, "rate then mode"},
    {CallOrder::ModeThenRate, "mode then rate"},
    {CallOrder::ModeOffAgain, "mode off again"},
};

// Without CAP_DAC_OVERRIDE even root is held to a node's file mode. Capabilities belong to
// the thread, and the driver calls are made on this one.
class WithoutAccessOverride {
public:
    // When either system call fails, m_dropped stays false and the destructor restores nothing.
    // Otherwise the reduced set holds until the end of the scope, so the guard belongs tightly
    // around the one action to be refused.
    WithoutAccessOverride() {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        // Version 3 of the capability interface splits the 64 capability bits over two 32-bit
        // elements, so both are read and written back. The two bits cleared here are numbers 1 and
        // 2, in the first element: the mask is 2 | 4 = 6.
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        // The permitted set is left as it was. A thread may raise an effective capability again
        // only while it is still permitted, and the destructor depends on that.
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
        m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutAccessOverride() {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
    }
    // A copy would write the saved set back at its own end, while the first guard is still meant
    // to hold.
    WithoutAccessOverride(const WithoutAccessOverride &) = delete;
    WithoutAccessOverride &operator=(const WithoutAccessOverride &) = delete;

private:
    // Process id 0 means the calling thread, so the guard must be created and destroyed on the
    // same thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_dropped = false;
};

} // namespace

// Lets the enum be a column of test data. The macro specialises a Qt template, so it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(CallOrder)

class tst_LibftdiDriver : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void openTakesTheChannelFromTheKernel();
    void secondOpenFails();
    void baudDivisor_data();
    void baudDivisor();
    void refusedRate_data();
    void refusedRate();
    void bitMode_data();
    void bitMode();
    void writeIsOneBulkTransfer_data();
    void writeIsOneBulkTransfer();
    void stalledRequest_data();
    void stalledRequest();
    void serialNumberChoosesTheModule();
    void noPermission();
    void windowToldNoPermission();
    void noModuleFoundSaysHowToTryThePanel();
    void viewReadsTheLinesOnlyWithTheOption_data();
    void viewReadsTheLinesOnlyWithTheOption();

private:
    // Opens the module and forgets the transfers of the open.
    FT_HANDLE open(LibftdiDriver &driver);

    std::unique_ptr<EmulatedFt232r> m_device;
};

void tst_LibftdiDriver::initTestCase() {
    setUpTestApplication();
    ORVANT_SKIP_WITHOUT_EMULATED_FT232R();
}

void tst_LibftdiDriver::init() {
    ORVANT_PLUG_IN_EMULATED_FT232R(m_device);
}

void tst_LibftdiDriver::cleanup() {
    m_device.reset();
}

// Returns null when the open fails, so callers check the handle before using it. clearLog() drops
// the USB transfers but not the driver events and requests, which go on adding up from the moment
// the module was plugged in.
FT_HANDLE tst_LibftdiDriver::open(LibftdiDriver &driver) {
    FT_HANDLE handle = nullptr;
    const FT_STATUS status = driver.FT_Open(0, &handle);
    m_device->clearLog();
    return status == FT_OK ? handle : nullptr;
}

// Calls FT_Open directly, because the helper open() would clear the very transfers that are
// compared here.
void tst_LibftdiDriver::openTakesTheChannelFromTheKernel() {
    LibftdiDriver driver{m_device->serialPortRoots()};
    FT_HANDLE handle = nullptr;
    QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_OK));
    QVERIFY(handle);
    QVERIFY(m_device->isClaimed());
    QCOMPARE(m_device->driverEvents(), QStringList{u"detached ftdi_sio"_s});
    // Detaching the serial driver and claiming interface 0 are one request to the kernel, so no
    // other program can claim the interface between the two steps.
    QCOMPARE(m_device->driverRequests(), QStringList{u"disconnect-claim 0"_s});
    // libftdi resets the chip and sets its power-on rate of 9600 baud.
    QCOMPARE(transferLines(m_device->transfers()),
             transferLines(
                 {control(Ft232r::Reset, 0x0000, 1), control(Ft232r::SetBaudRate, 0x4138, 0)}));

    // Both lists are cumulative: after the close they still begin with the entries of the open,
    // followed by the one that brings the serial driver back.
    QCOMPARE(driver.FT_Close(handle), FT_STATUS(FT_OK));
    QVERIFY(!m_device->isClaimed());
    QCOMPARE(m_device->driverEvents(),
             (QStringList{u"detached ftdi_sio"_s, u"attached ftdi_sio"_s}));
    QCOMPARE(m_device->driverRequests(), (QStringList{u"disconnect-claim 0"_s, u"connect 0"_s}));
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
    // Closed means closed: the same module opens again.
    QVERIFY(open(driver));
}

void tst_LibftdiDriver::secondOpenFails() {
    LibftdiDriver driver{m_device->serialPortRoots()};
    const FT_HANDLE first = open(driver);
    QVERIFY(first);

    // The handle starts with a recognisable value, so the comparison shows that a failed open does
    // not write to it, not even null.
    FT_HANDLE second = bogusHandle();
    QCOMPARE(driver.FT_Open(0, &second), FT_STATUS(FT_DEVICE_NOT_OPENED));
    QCOMPARE(second, bogusHandle());
    // Another program (here: another driver object) finds the channel claimed.
    LibftdiDriver other{m_device->serialPortRoots()};
    QCOMPARE(other.FT_Open(0, &second), FT_STATUS(FT_DEVICE_NOT_OPENED));
    QCOMPARE(second, bogusHandle());

    // The first handle is untouched by either.
    QCOMPARE(driver.FT_SetBaudRate(first, 9600), FT_STATUS(FT_OK));
    QCOMPARE(driver.FT_Close(first), FT_STATUS(FT_OK));
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
}

void tst_LibftdiDriver::baudDivisor_data() {
    QTest::addColumn<std::uint32_t>("rate");
    QTest::addColumn<CallOrder>("order");
    QTest::addColumn<std::uint16_t>("value");

    // FT232R: 3 MHz over the divisor, eighths coded in bits 14 and 15.
    struct Rate {
        std::uint32_t rate;
        std::uint16_t value;
    };
    // Worked values: 3,000,000 / 9600 = 312.5, where 312 is 0x138 and a half is coded as 0x4000,
    // giving 0x4138. For 19200 it is 156.25, that is 0x9C with a quarter coded as 0x8000. 300
    // divides evenly to 10000, or 0x2710. 115200 gives 26.04, which is rounded to 26, or 0x1A.
    for (const Rate &rate :
         {Rate{9600, 0x4138}, Rate{300, 0x2710}, Rate{19200, 0x809C}, Rate{115200, 0x001A}}) {
        // Crosses the four rates with the four orders into 16 rows, named like "9600, mode then
        // rate". The expected value does not depend on the order.
        for (const auto &[order, name] : CallOrders)
            QTest::addRow("%u, %s", rate.rate, name) << rate.rate << order << rate.value;
    }
}

void tst_LibftdiDriver::baudDivisor() {
    QFETCH(std::uint32_t, rate);
    QFETCH(CallOrder, order);
    QFETCH(std::uint16_t, value);
    LibftdiDriver driver{m_device->serialPortRoots()};
    const FT_HANDLE handle = open(driver);
    QVERIFY(handle);

    // libftdi multiplies the rate by four while bit-bang is on. Passed on unchanged after the
    // mode, 9600 would become 38400 and send 0xC04E instead of 0x4138. ModeOffAgain covers the
    // opposite case: a rate still divided by four after the reset would be 2400 and send 0x04E2.
    switch (order) {
    case CallOrder::RateOnly:
        QCOMPARE(driver.FT_SetBaudRate(handle, rate), FT_STATUS(FT_OK));
        break;
    case CallOrder::RateThenMode:
        QCOMPARE(driver.FT_SetBaudRate(handle, rate), FT_STATUS(FT_OK));
        QCOMPARE(driver.FT_SetBitMode(handle, 0x81, FT_BITMODE_ASYNC_BITBANG), FT_STATUS(FT_OK));
        break;
    case CallOrder::ModeThenRate:
        QCOMPARE(driver.FT_SetBitMode(handle, 0x81, FT_BITMODE_ASYNC_BITBANG), FT_STATUS(FT_OK));
        QCOMPARE(driver.FT_SetBaudRate(handle, rate), FT_STATUS(FT_OK));
        break;
    case CallOrder::ModeOffAgain:
        QCOMPARE(driver.FT_SetBitMode(handle, 0x81, FT_BITMODE_ASYNC_BITBANG), FT_STATUS(FT_OK));
        QCOMPARE(driver.FT_SetBitMode(handle, 0x81, FT_BITMODE_RESET), FT_STATUS(FT_OK));
        QCOMPARE(driver.FT_SetBaudRate(handle, rate), FT_STATUS(FT_OK));
        break;
    }
    // The bit mode requests of the other orders are filtered out. What remains must be exactly one
    // rate request, so a rate sent a second time on a mode change fails the test too.
    QList<Transfer> rates;
    for (const Transfer &transfer : m_device->controlTransfers())
        if (transfer.request == Ft232r::SetBaudRate)
            rates.append(transfer);
    QCOMPARE(transferLines(rates), transferLines({control(Ft232r::SetBaudRate, value, 0)}));
}

void tst_LibftdiDriver::refusedRate_data() {
    QTest::addColumn<std::uint32_t>("rate");
    QTest::newRow("zero") << 0u;
    // 1 baud would need a divisor of 3,000,000, but the 14 bits below the coded eighths end at
    // 16383, which is about 183 baud.
    QTest::newRow("below the slowest divisor") << 1u;
    QTest::newRow("above the chip") << 4000000u;
    // This is 2147483648, one more than an int holds. libftdi takes the rate as an int, where it
    // would turn negative.
    QTest::newRow("beyond int") << 0x80000000u;
}

void tst_LibftdiDriver::refusedRate() {
    QFETCH(std::uint32_t, rate);
    LibftdiDriver driver{m_device->serialPortRoots()};
    const FT_HANDLE handle = open(driver);
    QVERIFY(handle);
    QCOMPARE(driver.FT_SetBaudRate(handle, rate), FT_STATUS(FT_INVALID_BAUD_RATE));
    // open() has emptied the log, so an empty list means the rate was refused before any request
    // went out to the module.
    QCOMPARE(transferLines(m_device->transfers()), QStringList());
    // The module still takes a good rate.
    QCOMPARE(driver.FT_SetBaudRate(handle, 9600), FT_STATUS(FT_OK));
}

void tst_LibftdiDriver::bitMode_data() {
    QTest::addColumn<std::uint8_t>("mask");
    QTest::addColumn<std::uint8_t>("mode");
    QTest::addColumn<FT_STATUS>("status");
    // The value has the mode in its high byte and the mask in its low byte: mode 0x01 with mask
    // 0x81 gives 0x0181. The column is an int so that -1, which no 16-bit value can equal, can
    // mark the rows where no request may be sent.
    QTest::addColumn<int>("value");
    // The casts are needed: Qt Test checks that each item has exactly the type of its column, and
    // a bare 0x81 would be an int.
    QTest::newRow("D0 and D7 out")
        << std::uint8_t(0x81) << FT_BITMODE_ASYNC_BITBANG << FT_STATUS(FT_OK) << 0x0181;
    QTest::newRow("all out") << std::uint8_t(0xFF) << FT_BITMODE_ASYNC_BITBANG << FT_STATUS(FT_OK)
                             << 0x01FF;
    QTest::newRow("all in") << std::uint8_t(0x00) << FT_BITMODE_ASYNC_BITBANG << FT_STATUS(FT_OK)
                            << 0x0100;
    QTest::newRow("reset") << std::uint8_t(0x81) << FT_BITMODE_RESET << FT_STATUS(FT_OK) << 0x0081;
    QTest::newRow("MPSSE refused")
        << std::uint8_t(0xFF) << std::uint8_t(0x02) << FT_STATUS(FT_INVALID_PARAMETER) << -1;
    QTest::newRow("sync bit-bang refused")
        << std::uint8_t(0xFF) << std::uint8_t(0x04) << FT_STATUS(FT_INVALID_PARAMETER) << -1;
}

void tst_LibftdiDriver::bitMode() {
    QFETCH(std::uint8_t, mask);
    QFETCH(std::uint8_t, mode);
    QFETCH(FT_STATUS, status);
    QFETCH(int, value);
    LibftdiDriver driver{m_device->serialPortRoots()};
    const FT_HANDLE handle = open(driver);
    QVERIFY(handle);
    QCOMPARE(driver.FT_SetBitMode(handle, mask, mode), status);
    const QList<Transfer> expected =
        value < 0 ? QList<Transfer>{} : QList<Transfer>{control(Ft232r::SetBitMode, value, 1)};
    QCOMPARE(transferLines(m_device->transfers()), transferLines(expected));
}

void tst_LibftdiDriver::writeIsOneBulkTransfer_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one byte") << QByteArray("\x5a", 1);
    // The explicit length keeps the zero byte. Without it the array would end at the terminator
    // and be empty.
    QTest::newRow("zero byte") << QByteArray("\x00", 1);
    QTest::newRow("all high") << QByteArray("\xff", 1);
    QTest::newRow("three bytes") << QByteArray("\x01\x02\x03", 3);
}

void tst_LibftdiDriver::writeIsOneBulkTransfer() {
    QFETCH(QByteArray, bytes);
    LibftdiDriver driver{m_device->serialPortRoots()};
    const FT_HANDLE handle = open(driver);
    QVERIFY(handle);
    QCOMPARE(driver.FT_SetBitMode(handle, 0xFF, FT_BITMODE_ASYNC_BITBANG), FT_STATUS(FT_OK));
    // Drops the bit mode request, so that the bulk transfer has to be the only entry in the log.
    m_device->clearLog();

    // 77 differs from every length in the rows and from 0, so a count that was never written shows
    // up.
    std::uint32_t written = 77;
    QCOMPARE(driver.FT_Write(handle, bytes.data(), std::uint32_t(bytes.size()), &written),
             FT_STATUS(FT_OK));
    QCOMPARE(written, std::uint32_t(bytes.size()));
    QCOMPARE(transferLines(m_device->transfers()), transferLines({bulkOut(bytes)}));
}

void tst_LibftdiDriver::stalledRequest_data() {
    QTest::addColumn<ModuleCall>("call");
    QTest::newRow("baud rate") << ModuleCall::BaudRate;
    QTest::newRow("bit mode") << ModuleCall::BitMode;
    QTest::newRow("write") << ModuleCall::Write;
    QTest::newRow("read pins") << ModuleCall::ReadPins;
}

void tst_LibftdiDriver::stalledRequest() {
    QFETCH(ModuleCall, call);
    LibftdiDriver driver{m_device->serialPortRoots()};
    const FT_HANDLE handle = open(driver);
    QVERIFY(handle);
    std::uint32_t written = 77;
    const auto makeCall = [&] { return callModule(driver, handle, call, &written); };
    if (call == ModuleCall::BaudRate)
        m_device->stallNextRequest(Ft232r::SetBaudRate);
    else if (call == ModuleCall::BitMode)
        m_device->stallNextRequest(Ft232r::SetBitMode);
    else if (call == ModuleCall::ReadPins)
        m_device->stallNextRequest(Ft232r::ReadPins);
    else
        m_device->stallNextBulkOut();

    QCOMPARE(makeCall(), FT_STATUS(FT_IO_ERROR));
    if (call == ModuleCall::Write)
        QCOMPARE(written, 0u);
    // The stall was for one request only; the module goes on working.
    QCOMPARE(makeCall(), FT_STATUS(FT_OK));
    QCOMPARE(driver.FT_Close(handle), FT_STATUS(FT_OK));
}

void tst_LibftdiDriver::serialNumberChoosesTheModule() {
    // --serial on the module: its serial number as sysfs shows it finds it, whatever number
    // the window asks for; another serial number finds none, and the line names the one there.
    LibftdiDriver driver{m_device->serialPortRoots()};
    QStringList lines;
    const auto sink = [&lines](const QString &line) { lines.append(line); };
    ModuleChoice chosen(driver, u"ORV00001"_s, sink);
    FT_HANDLE handle = nullptr;
    QCOMPARE(chosen.FT_Open(3, &handle), FT_STATUS(FT_OK));
    QVERIFY(m_device->isClaimed());
    QCOMPARE(chosen.FT_Close(handle), FT_STATUS(FT_OK));
    ModuleChoice other(driver, u"A50285BI"_s, sink);
    handle = bogusHandle();
    QCOMPARE(other.FT_Open(0, &handle), FT_STATUS(FT_DEVICE_NOT_FOUND));
    QCOMPARE(handle, bogusHandle());
    QCOMPARE(lines, QStringList{u"orvant-panel: there is no module with the serial number "
                                "'A50285BI' to open: 1 module is attached, with the serial "
                                "numbers ORV00001."_s});
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
}

void tst_LibftdiDriver::noPermission() {
    QVERIFY(m_device->setNodeMode(0));
    // The backend keeps why and tells nobody; the panel tells it.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    LibftdiDriver backend{m_device->serialPortRoots()};
    ToldProblems told(backend);
    Driver &driver = told.driver;
    FT_HANDLE handle = bogusHandle();
    ModuleInfo info;
    DriverProblem refused;
    {
        const WithoutAccessOverride unprivileged;
        QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_DEVICE_NOT_OPENED));
        // Asked without opening it, the module is taken for this user, for the same reason.
        refused = backend.lastProblem();
        QCOMPARE(driver.moduleInfo(0, &info), FT_STATUS(FT_OK));
    }
    QCOMPARE(info.availability, ModuleAvailability::Taken);
    QCOMPARE(info.reason, refused);
    QCOMPARE(info.reason.kind, DriverProblemKind::NoPermission);
    QVERIFY2(told.toldOnce(QRegularExpression(
                 u"^orvant-panel: no permission to open the FTDI module on USB bus "
                 "001, device 002; install the udev rule 60-orvant-panel\\.rules "
                 ".*$"_s)),
             qPrintable(told.lines.join(u'\n')));
    QCOMPARE(handle, bogusHandle());
    QCOMPARE(m_device->driverEvents(), QStringList());
    // Counting needs no access to the node.
    std::uint32_t count = 0;
    QCOMPARE(driver.FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY), FT_STATUS(FT_OK));
    QCOMPARE(count, 1u);
}

void tst_LibftdiDriver::windowToldNoPermission() {
    // A user who started the panel from a menu finds the reason on the state field; once the
    // udev rule lets the user at the module, "öffnen" works and the reason goes.
    QVERIFY(m_device->setNodeMode(0));
    const QRegularExpression line(u"^orvant-panel: no permission to open the FTDI module on "
                                  "USB bus 001, device 002; install the udev rule "
                                  "60-orvant-panel\\.rules .*$"_s);
    LibftdiDriver driver{m_device->serialPortRoots()};
    ToldProblems told(driver);
    TFRM_Main form(told.driver);
    showWindow(form);
    {
        const WithoutAccessOverride unprivileged;
        click(form.but_open);
    }
    QVERIFY2(told.toldOnce(line), qPrintable(told.lines.join(u'\n')));
    QCOMPARE(form.ED_state->text(), u"geschlossen"_s);
    QCOMPARE(driver.lastProblem().kind, DriverProblemKind::NoPermission);
    // The window says it in German, what happened worded from the backend's values.
    const QString reason = form.ED_state->toolTip();
    QCOMPARE(reason, u"Keine Berechtigung, das FTDI-Modul an USB-Bus 001, Gerät 002 zu öffnen; "
                     "die udev-Regel 60-orvant-panel.rules installieren (siehe README, „Real "
                     "hardware“) und das Modul neu einstecken."_s);
    QCOMPARE(form.ED_state->accessibleDescription(), reason);

    QVERIFY(m_device->setNodeMode(0666));
    {
        const WithoutAccessOverride unprivileged;
        click(form.but_open);
    }
    QCOMPARE(form.ED_state->text(), u"geöffnet"_s);
    QCOMPARE(form.ED_state->toolTip(), QString());
    QCOMPARE(form.ED_state->accessibleDescription(), QString());
    click(form.BUT_discon);
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
}

void tst_LibftdiDriver::noModuleFoundSaysHowToTryThePanel() {
    // The panel as the program starts it on the libftdi backend: a count of none points to the
    // simulated module; a module found takes the note away.
    PanelOptions options;
    options.driver = findBackend(u"libftdi");
    PanelStartup startup(options);
    QVERIFY(startup.isValid());
    TFRM_Main &form = *startup.window();
    startup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    click(form.but_search);
    QCOMPARE(form.ED_count->text(), u"1"_s);
    QCOMPARE(form.ED_count->toolTip(), QString());
    m_device->unplug();
    click(form.but_search);
    QCOMPARE(form.ED_count->text(), u"0"_s);
    QCOMPARE(form.ED_count->toolTip(), TFRM_Main::NoModuleHint);
}

void tst_LibftdiDriver::viewReadsTheLinesOnlyWithTheOption_data() {
    QTest::addColumn<bool>("view");
    QTest::newRow("--view") << true;
    QTest::newRow("without it") << false;
}

void tst_LibftdiDriver::viewReadsTheLinesOnlyWithTheOption() {
    // With --view the module's lines are read from the chip while it is open, so that an
    // input shows what it reads (D3 held low outside); without it the chip gets the panel's
    // own requests only.
    QFETCH(bool, view);
    PanelOptions options;
    options.driver = findBackend(u"libftdi");
    options.view = view;
    PanelStartup startup(options);
    QVERIFY(startup.isValid());
    QCOMPARE(startup.moduleView() != nullptr, view);
    TFRM_Main &form = *startup.window();
    startup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    m_device->chip().setLineStuck(3, false);
    const auto readPins = [this] {
        const QList<UsbTransfer> transfers = m_device->controlTransfers();
        return std::count_if(transfers.begin(), transfers.end(), [](const UsbTransfer &transfer) {
            return transfer.request == Ft232r::ReadPins;
        });
    };
    click(form.but_open);
    QCOMPARE(form.ED_state->text(), u"geöffnet"_s);
    chooseDirections(form, u"AAAAAAAA"_s);
    click(form.BUT_BitMode);
    QCOMPARE(form.BUT_BitMode->text(), u"Mode gesetzt"_s);
    if (!view) {
        QTest::qWait(3 * 250);
        QCOMPARE(readPins(), 0);
        click(form.BUT_discon);
        return;
    }
    VirtualModulePanel *panel = startup.moduleView()->modulePanel(0);
    QVERIFY(panel);
    const auto lamps = [panel] {
        QString shown;
        for (int line = 7; line >= 0; --line) {
            auto *lamp = panel->findChild<LineLamp *>(u"lamp_D%1"_s.arg(line));
            shown += !lamp->isEnabled() ? u'-' : lamp->isLit() ? u'1' : u'0';
        }
        return shown;
    };
    QTRY_COMPARE(lamps(), u"11110111"_s);
    const qsizetype atFirst = readPins();
    QVERIFY(atFirst >= 1);
    QTRY_VERIFY(readPins() > atFirst);
    click(form.BUT_discon);
    const qsizetype atClose = readPins();
    QTest::qWait(3 * 250);
    QCOMPARE(readPins(), atClose);
    QCOMPARE(lamps(), u"--------"_s);
}

// The macro supplies main() with the application object that the widgets need. The moc output is
// included after the class because Q_OBJECT is used in a source file rather than a header.
QTEST_MAIN(tst_LibftdiDriver)
#include "tst_libftdidriver.moc"
