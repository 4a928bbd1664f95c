// SPDX-License-Identifier: MIT
// The libftdi backend on the emulated FT232R when the module is not free: held by another
// program through libusb, or kept by the kernel's serial driver. "öffnen" fails with one line
// on stderr that says so and names the device, and the failed open leaves the holder's
// interface alone; after an open that fails later, only a serial driver that the open itself
// took away is attached again. A module whose serial port a program has open is not taken
// from under it.

#include "testsupport.h"
#include "toldproblems.h"

#include "driver/libftdi/libftdidriver.h"
#include "emulatedft232r.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <libusb.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What holds the module when the panel asks for it.
enum class Holder { AnotherPanel, LibusbProgram, SerialDriver };

const QRegularExpression HeldLine(u"^orvant-panel: the FTDI module on USB bus 001, device 002 "
                                  "is in use: another program has claimed it \\(another "
                                  "panel, or a program on libusb\\); close that program and "
                                  "press \"öffnen\" again\\.$"_s);

// Another program that holds the module through libusb as such programs do: the kernel's
// driver is detached as the interface is claimed, and attached again as it is released.
class LibusbProgram {
public:
    ~LibusbProgram() { letGo(); }

    bool take() {
        if (libusb_init(&m_context) != LIBUSB_SUCCESS)
            return false;
        m_handle = libusb_open_device_with_vid_pid(m_context, 0x0403, 0x6001);
        return m_handle && libusb_set_auto_detach_kernel_driver(m_handle, 1) == LIBUSB_SUCCESS &&
               libusb_claim_interface(m_handle, 0) == LIBUSB_SUCCESS;
    }
    void letGo() {
        if (m_handle) {
            libusb_release_interface(m_handle, 0);
            libusb_close(m_handle);
            m_handle = nullptr;
        }
        if (m_context) {
            libusb_exit(m_context);
            m_context = nullptr;
        }
    }
    // Detaches the kernel's driver and leaves the interface unclaimed, as a program that
    // ended without giving the driver back does.
    static bool detachSerialDriver() {
        libusb_context *context = nullptr;
        if (libusb_init(&context) != LIBUSB_SUCCESS)
            return false;
        libusb_device_handle *handle = libusb_open_device_with_vid_pid(context, 0x0403, 0x6001);
        const bool detached = handle && libusb_detach_kernel_driver(handle, 0) == LIBUSB_SUCCESS;
        if (handle)
            libusb_close(handle);
        libusb_exit(context);
        return detached;
    }

private:
    libusb_context *m_context = nullptr;
    libusb_device_handle *m_handle = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(Holder)
Q_DECLARE_METATYPE(std::optional<Holder>)
Q_DECLARE_METATYPE(ModuleAvailability)
Q_DECLARE_METATYPE(DriverProblemKind)

class tst_LibftdiBusy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void heldModule_data();
    void heldModule();
    void failedOpenGivesBackOnlyWhatItTook_data();
    void failedOpenGivesBackOnlyWhatItTook();
    void secondWindowIsToldWhy();
    void serialPortOpenElsewhere();
    void moduleInfoSaysWhoHoldsIt_data();
    void moduleInfoSaysWhoHoldsIt();

private:
    std::unique_ptr<EmulatedFt232r> m_device;
};

void tst_LibftdiBusy::initTestCase() {
    setUpTestApplication();
    ORVANT_SKIP_WITHOUT_EMULATED_FT232R();
}

void tst_LibftdiBusy::init() {
    ORVANT_PLUG_IN_EMULATED_FT232R(m_device);
}

void tst_LibftdiBusy::cleanup() {
    m_device.reset();
}

void tst_LibftdiBusy::heldModule_data() {
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<bool>("claimed");
    QTest::newRow("another panel") << Holder::AnotherPanel << true;
    QTest::newRow("a libusb program") << Holder::LibusbProgram << true;
    QTest::newRow("the serial driver") << Holder::SerialDriver << false;
}

void tst_LibftdiBusy::heldModule() {
    QFETCH(Holder, holder);
    QFETCH(bool, claimed);
    LibftdiDriver otherPanel{m_device->serialPortRoots()};
    FT_HANDLE otherHandle = nullptr;
    LibusbProgram program;
    switch (holder) {
    case Holder::AnotherPanel:
        QCOMPARE(otherPanel.FT_Open(0, &otherHandle), FT_STATUS(FT_OK));
        break;
    case Holder::LibusbProgram:
        QVERIFY(program.take());
        break;
    case Holder::SerialDriver:
        m_device->keepSerialDriver();
        break;
    }
    const QStringList requestsBefore = m_device->driverRequests();
    const QStringList eventsBefore = m_device->driverEvents();
    const QString boundBefore = m_device->boundDriver();
    QCOMPARE(m_device->isClaimed(), claimed);

    // The backend keeps why and tells nobody; the panel tells it.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    LibftdiDriver backend{m_device->serialPortRoots()};
    ToldProblems told(backend);
    Driver &driver = told.driver;
    FT_HANDLE handle = bogusHandle();
    QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_DEVICE_NOT_OPENED));
    QVERIFY2(told.toldOnce(HeldLine), qPrintable(told.lines.join(u'\n')));
    QCOMPARE(handle, bogusHandle());

    // The open asked once for the interface and, refused, touched nothing: no request to
    // attach the serial driver to an interface another program holds.
    QCOMPARE(m_device->driverRequests().mid(requestsBefore.size()),
             QStringList{u"disconnect-claim 0"_s});
    QCOMPARE(m_device->driverEvents(), eventsBefore);
    QCOMPARE(m_device->boundDriver(), boundBefore);
    QCOMPARE(m_device->isClaimed(), claimed);

    if (!claimed)
        return;
    // The holder goes on, and once it lets go the module opens.
    if (otherHandle) {
        QCOMPARE(otherPanel.FT_SetBaudRate(otherHandle, 9600), FT_STATUS(FT_OK));
        QCOMPARE(otherPanel.FT_Close(otherHandle), FT_STATUS(FT_OK));
    } else {
        program.letGo();
    }
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
    QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_OK));
    QCOMPARE(driver.FT_Close(handle), FT_STATUS(FT_OK));
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
}

void tst_LibftdiBusy::failedOpenGivesBackOnlyWhatItTook_data() {
    QTest::addColumn<bool>("serialDriverBound");
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("serial driver bound")
        << true << QStringList{u"disconnect-claim 0"_s, u"connect 0"_s};
    QTest::newRow("no driver bound") << false << QStringList{u"disconnect-claim 0"_s};
}

void tst_LibftdiBusy::failedOpenGivesBackOnlyWhatItTook() {
    // The module takes the claim, then fails its reset.
    QFETCH(bool, serialDriverBound);
    QFETCH(QStringList, requests);
    if (!serialDriverBound)
        QVERIFY(LibusbProgram::detachSerialDriver());
    const QStringList requestsBefore = m_device->driverRequests();
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    m_device->stallNextRequest(Ft232r::Reset);
    LibftdiDriver driver{m_device->serialPortRoots()};
    FT_HANDLE handle = bogusHandle();
    QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_IO_ERROR));
    QCOMPARE(handle, bogusHandle());
    QCOMPARE(m_device->driverRequests().mid(requestsBefore.size()), requests);
}

void tst_LibftdiBusy::secondWindowIsToldWhy() {
    // Two panels on one module: the second learns why it cannot open it, the first keeps it.
    LibftdiDriver firstDriver{m_device->serialPortRoots()};
    TFRM_Main first(firstDriver);
    showWindow(first);
    click(first.but_open);
    QCOMPARE(first.ED_state->text(), u"geöffnet"_s);

    LibftdiDriver secondDriver{m_device->serialPortRoots()};
    ToldProblems told(secondDriver);
    TFRM_Main second(told.driver);
    showWindow(second);
    // The backend says nothing (the offscreen platform adds warnings of its own).
    QTest::failOnWarning(QRegularExpression(u"^orvant-panel:"_s));
    click(second.but_open);
    // The line is the only one of the panel's own.
    QVERIFY2(told.toldOnce(HeldLine), qPrintable(told.lines.join(u'\n')));
    QCOMPARE(second.ED_state->text(), u"geschlossen"_s);
    QVERIFY(!second.CB_Baud->isEnabled());
    // Without a terminal the reason is on the state field, for the mouse and a screen reader.
    QCOMPARE(secondDriver.lastProblem().kind, DriverProblemKind::HeldElsewhere);
    const QString reason = second.ED_state->toolTip();
    QCOMPARE(reason, u"Das FTDI-Modul an USB-Bus 001, Gerät 002 ist belegt: ein anderes Programm "
                     "hat es in Besitz (ein zweites Testprogramm oder ein Programm mit libusb); "
                     "dieses Programm schließen und erneut „öffnen“ drücken."_s);
    QCOMPARE(second.ED_state->accessibleDescription(), reason);
    QCOMPARE(first.ED_state->toolTip(), QString());

    chooseFromList(first.CB_Baud, u"9600"_s);
    QCOMPARE(first.PAN_Baud->caption(), u"9600"_s);
    QCOMPARE(m_device->driverEvents(), QStringList{u"detached ftdi_sio"_s});
    click(first.BUT_discon);
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);

    // Once the first lets go, the second opens the module and the reason goes.
    click(second.but_open);
    QCOMPARE(second.ED_state->text(), u"geöffnet"_s);
    QCOMPARE(second.ED_state->toolTip(), QString());
    QCOMPARE(second.ED_state->accessibleDescription(), QString());
    click(second.BUT_discon);
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
}

void tst_LibftdiBusy::serialPortOpenElsewhere() {
    // This process holds the serial port as a terminal program does; "öffnen" must not
    // detach the serial driver from under it, and says who has the port.
    const int port = ::open(EmulatedFt232r::SerialPort, O_RDWR);
    QVERIFY2(port >= 0, EmulatedFt232r::SerialPort);
    LibftdiDriver driver{m_device->serialPortRoots()};
    ToldProblems told(driver);
    TFRM_Main window(told.driver);
    showWindow(window);
    // The program's name as /proc/<pid>/comm has it, cut to 15 characters.
    const QString program =
        QCoreApplication::applicationFilePath().section(QLatin1Char('/'), -1).left(15);
    // The port by the name /proc shows for it: its node in the testbed.
    const QString node = m_device->serialPortRoots().dev + u"/ttyUSB0"_s;
    QTest::failOnWarning(QRegularExpression(u"^orvant-panel:"_s));
    click(window.but_open);
    QVERIFY2(told.toldOnce(QRegularExpression(
                 u"^orvant-panel: the serial port %1 of the FTDI module on "
                 "USB bus 001, device 002 is open in %2 \\(pid %3\\); close it there "
                 "first, then press \"öffnen\" again\\.$"_s
                     .arg(QRegularExpression::escape(node), program)
                     .arg(QCoreApplication::applicationPid()))),
             qPrintable(told.lines.join(u'\n')));
    QCOMPARE(window.ED_state->text(), u"geschlossen"_s);
    QVERIFY(!window.CB_Baud->isEnabled());
    // Nothing was asked of the kernel's driver, and the port is still there and writable.
    QCOMPARE(m_device->driverRequests(), QStringList{});
    QCOMPARE(m_device->driverEvents(), QStringList{});
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
    QCOMPARE(::write(port, "x", 1), ssize_t(1));

    // Once the port is closed the module opens, and its port goes while the panel holds it.
    QCOMPARE(::close(port), 0);
    click(window.but_open);
    QCOMPARE(window.ED_state->text(), u"geöffnet"_s);
    QCOMPARE(m_device->driverEvents(), QStringList{u"detached ftdi_sio"_s});
    QVERIFY(::access(EmulatedFt232r::SerialPort, F_OK) != 0);
    click(window.BUT_discon);
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
    QVERIFY(::access(EmulatedFt232r::SerialPort, F_OK) == 0);
}

QTEST_MAIN(tst_LibftdiBusy)
#include "tst_libftdibusy.moc"

void tst_LibftdiBusy::moduleInfoSaysWhoHoldsIt_data() {
    // Nothing: the module is free; else what holds it.
    QTest::addColumn<std::optional<Holder>>("holder");
    QTest::addColumn<bool>("serialPortOpen");
    QTest::addColumn<ModuleAvailability>("availability");
    QTest::addColumn<DriverProblemKind>("kind");
    QTest::newRow("free") << std::optional<Holder>() << false << ModuleAvailability::Free
                          << DriverProblemKind::None;
    QTest::newRow("another panel") << std::optional<Holder>(Holder::AnotherPanel) << false
                                   << ModuleAvailability::Taken << DriverProblemKind::HeldElsewhere;
    QTest::newRow("a program on libusb")
        << std::optional<Holder>(Holder::LibusbProgram) << false << ModuleAvailability::Taken
        << DriverProblemKind::HeldElsewhere;
    QTest::newRow("its serial port open")
        << std::optional<Holder>() << true << ModuleAvailability::Taken
        << DriverProblemKind::SerialPortInUse;
}

void tst_LibftdiBusy::moduleInfoSaysWhoHoldsIt() {
    // What "orvant-io list" shows of a module, found without opening it: the holder keeps it
    // and the kernel's serial driver is not asked for anything.
    QFETCH(std::optional<Holder>, holder);
    QFETCH(bool, serialPortOpen);
    QFETCH(ModuleAvailability, availability);
    QFETCH(DriverProblemKind, kind);
    LibftdiDriver otherPanel{m_device->serialPortRoots()};
    LibusbProgram program;
    FT_HANDLE held = nullptr;
    if (holder == Holder::AnotherPanel)
        QCOMPARE(otherPanel.FT_Open(0, &held), FT_STATUS(FT_OK));
    if (holder == Holder::LibusbProgram)
        QVERIFY(program.take());
    const int port = serialPortOpen ? ::open(EmulatedFt232r::SerialPort, O_RDWR) : -1;
    if (serialPortOpen)
        QVERIFY2(port >= 0, EmulatedFt232r::SerialPort);
    const QStringList requestsBefore = m_device->driverRequests();

    LibftdiDriver driver{m_device->serialPortRoots()};
    ModuleInfo info;
    QCOMPARE(driver.moduleInfo(0, &info), FT_STATUS(FT_OK));
    if (port >= 0)
        ::close(port);
    QCOMPARE(info.usbPath, u"1-1"_s);
    QCOMPARE(info.availability, availability);
    QCOMPARE(info.reason.kind, kind);
    if (kind != DriverProblemKind::None)
        QVERIFY2(info.reason.text.contains(u"bus 001, device 002"_s), qPrintable(info.reason.text));
    QCOMPARE(m_device->driverRequests(), requestsBefore);
    // The same reason as an open would give.
    if (kind != DriverProblemKind::None && !holder) {
        const int again = ::open(EmulatedFt232r::SerialPort, O_RDWR);
        FT_HANDLE handle = nullptr;
        QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_DEVICE_NOT_OPENED));
        ::close(again);
        QCOMPARE(driver.lastProblem(), info.reason);
    }
    if (held)
        QCOMPARE(otherPanel.FT_Close(held), FT_STATUS(FT_OK));
}
