// SPDX-License-Identifier: MIT
// The contract every backend keeps, whatever it drives: a failed open leaves the caller's
// handle as it was, only handles given out and not closed since reach the module or library,
// a handle closes once, only the lists of the panel's count and of a module's texts are made,
// nothing is written after a close, the pins read back as the lines are driven, a module's
// place and use are told without opening it, and destroying the driver closes what is still
// open. The window works on it as on any other. One executable per backend runs this table on its
// fixture.

#include "drivercontract.h"
#include "panelsteps.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A handle that the driver did not give out, or no longer holds.
enum class DeadHandle { Null, NeverOpened, Closed, OfAnotherDriver };

// What some libraries write to the handle when their open fails.
FT_HANDLE scribbledHandle() {
    return reinterpret_cast<FT_HANDLE>(std::uintptr_t(0xdead));
}

FT_HANDLE openModule(Driver &driver) {
    FT_HANDLE handle = nullptr;
    return driver.FT_Open(0, &handle) == FT_OK ? handle : nullptr;
}

void *deviceNumber(std::uintptr_t number) {
    return reinterpret_cast<void *>(number);
}

// A buffer for a listed text, filled with a mark that shows whether the call wrote to it.
struct ListBuffer {
    char text[FT_LIST_TEXT_SIZE];
    ListBuffer() { std::fill(std::begin(text), std::end(text), '#'); }
    bool untouched() const {
        return std::all_of(std::begin(text), std::end(text), [](char c) { return c == '#'; });
    }
    QString value() const {
        return QString::fromUtf8(text, qsizetype(qstrnlen(text, sizeof text)));
    }
};

// The levels the pins read with this direction mask and latch in bit-bang mode: outputs as
// driven, inputs 1 through the module's pull-ups.
std::uint8_t drivenLevels(std::uint8_t mask, std::uint8_t latch) {
    return std::uint8_t((latch & mask) | ~mask);
}

} // namespace

Q_DECLARE_METATYPE(OpenFailure)
Q_DECLARE_METATYPE(std::optional<std::uint8_t>)
Q_DECLARE_METATYPE(DeadHandle)

class tst_DriverContract : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void listDevices_data();
    void listDevices();
    void listsTextsByIndex_data();
    void listsTextsByIndex();
    void failedOpenLeavesHandle_data();
    void failedOpenLeavesHandle();
    void onlyLiveHandlesReachTheModule_data();
    void onlyLiveHandlesReachTheModule();
    void closeTwice_data();
    void closeTwice();
    void readsThePins_data();
    void readsThePins();
    void moduleInfoOpensNothing();
    void modulePulledOut();
    void destroyingClosesWhatIsOpen_data();
    void destroyingClosesWhatIsOpen();
    void windowOnTheModule();
    void windowWithoutModule();

private:
    ContractBackend &m_backend = contractBackend();
};

void tst_DriverContract::initTestCase() {
    setUpTestApplication();
    qInfo("backend: %s", qPrintable(m_backend.name()));
    const QString reason = m_backend.unavailableReason();
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void tst_DriverContract::init() {
    m_backend.setUp();
}

void tst_DriverContract::cleanup() {
    m_backend.tearDown();
}

void tst_DriverContract::listDevices_data() {
    QTest::addColumn<std::uint32_t>("flags");
    QTest::addColumn<bool>("withCount");
    QTest::newRow("number only") << FT_LIST_NUMBER_ONLY << true;
    QTest::newRow("by index") << std::uint32_t(0x40000000) << true;
    QTest::newRow("number and serial") << std::uint32_t(0x80000001) << true;
    QTest::newRow("no flags") << std::uint32_t(0) << true;
    QTest::newRow("nowhere to count") << FT_LIST_NUMBER_ONLY << false;
}

void tst_DriverContract::listDevices() {
    // The count of the modules attached; every other list is refused by a backend that
    // counts for itself. A library that lists itself answers the others as it documents.
    QFETCH(std::uint32_t, flags);
    QFETCH(bool, withCount);
    const bool count = flags == FT_LIST_NUMBER_ONLY && withCount;
    if (!count && !m_backend.countsModulesItself())
        QSKIP("the library answers this list itself");
    std::uint32_t modules = 77;
    QCOMPARE(m_backend.driver().FT_ListDevices(withCount ? &modules : nullptr, nullptr, flags),
             count ? FT_STATUS(FT_OK) : FT_STATUS(FT_INVALID_PARAMETER));
    QCOMPARE(modules, count ? 1u : 77u);
    m_backend.checkAfterListing();
}

void tst_DriverContract::listsTextsByIndex_data() {
    QTest::addColumn<std::uint32_t>("flags");
    QTest::addColumn<std::uintptr_t>("number");
    QTest::addColumn<bool>("withBuffer");
    // Empty: the backend's own text of the module; else the status.
    QTest::addColumn<FT_STATUS>("status");
    const std::uint32_t serial = FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER;
    const std::uint32_t description = FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION;
    QTest::newRow("serial number") << serial << std::uintptr_t(0) << true << FT_STATUS(FT_OK);
    QTest::newRow("description") << description << std::uintptr_t(0) << true << FT_STATUS(FT_OK);
    QTest::newRow("serial number beyond the modules")
        << serial << std::uintptr_t(1) << true << FT_STATUS(FT_DEVICE_NOT_FOUND);
    QTest::newRow("description far beyond the modules")
        << description << std::uintptr_t(0x7fffffff) << true << FT_STATUS(FT_DEVICE_NOT_FOUND);
    QTest::newRow("nowhere to write")
        << serial << std::uintptr_t(0) << false << FT_STATUS(FT_INVALID_PARAMETER);
}

void tst_DriverContract::listsTextsByIndex() {
    // The texts that tell two modules apart, read without opening either.
    QFETCH(std::uint32_t, flags);
    QFETCH(std::uintptr_t, number);
    QFETCH(bool, withBuffer);
    QFETCH(FT_STATUS, status);
    ListBuffer buffer;
    QCOMPARE(m_backend.driver().FT_ListDevices(deviceNumber(number),
                                               withBuffer ? buffer.text : nullptr, flags),
             status);
    if (status != FT_OK) {
        QVERIFY(buffer.untouched());
    } else {
        QCOMPARE(buffer.value(), (flags & FT_OPEN_BY_SERIAL_NUMBER) ? m_backend.serialNumber()
                                                                    : m_backend.description());
    }
    m_backend.checkAfterListing();
}

void tst_DriverContract::failedOpenLeavesHandle_data() {
    // The status the open must report; ModuleFails: the one the module failed with.
    QTest::addColumn<OpenFailure>("failure");
    QTest::addColumn<FT_STATUS>("status");
    QTest::newRow("no such module") << OpenFailure::NoSuchModule << FT_STATUS(FT_DEVICE_NOT_FOUND);
    QTest::newRow("negative number")
        << OpenFailure::NegativeNumber << FT_STATUS(FT_DEVICE_NOT_FOUND);
    QTest::newRow("module fails") << OpenFailure::ModuleFails << FT_STATUS(FT_OK);
    QTest::newRow("already open") << OpenFailure::AlreadyOpen << FT_STATUS(FT_DEVICE_NOT_OPENED);
    QTest::newRow("nowhere to put the handle")
        << OpenFailure::NowhereToPut << FT_STATUS(FT_INVALID_PARAMETER);
}

void tst_DriverContract::failedOpenLeavesHandle() {
    QFETCH(OpenFailure, failure);
    QFETCH(FT_STATUS, status);
    Driver &driver = m_backend.driver();
    const FT_HANDLE first = failure == OpenFailure::AlreadyOpen ? openModule(driver) : nullptr;
    if (failure == OpenFailure::AlreadyOpen)
        QVERIFY(first);
    const int number = failure == OpenFailure::NoSuchModule     ? 1
                       : failure == OpenFailure::NegativeNumber ? -1
                                                                : 0;
    const FT_STATUS expected =
        failure == OpenFailure::ModuleFails ? m_backend.failNextOpen() : status;
    m_backend.prepareFailingOpen(failure, expected);
    FT_HANDLE handle = bogusHandle();
    QCOMPARE(driver.FT_Open(number, failure == OpenFailure::NowhereToPut ? nullptr : &handle),
             expected);
    QCOMPARE(handle, bogusHandle());

    // Neither what the caller had nor what a library may have written on its failure is a
    // handle of the driver's.
    const QStringList afterOpen = m_backend.reached();
    QCOMPARE(driver.FT_Close(handle), FT_STATUS(FT_INVALID_HANDLE));
    QCOMPARE(driver.FT_Close(scribbledHandle()), FT_STATUS(FT_INVALID_HANDLE));
    QCOMPARE(m_backend.reached(), afterOpen);
    m_backend.checkAfterFailedOpen(failure);

    m_backend.clearFailures();
    if (failure == OpenFailure::AlreadyOpen) {
        // The handle that was open is untouched.
        QCOMPARE(driver.FT_SetBaudRate(first, 9600), FT_STATUS(FT_OK));
        QCOMPARE(driver.FT_Close(first), FT_STATUS(FT_OK));
    }
}

void tst_DriverContract::onlyLiveHandlesReachTheModule_data() {
    QTest::addColumn<DeadHandle>("which");
    QTest::newRow("null") << DeadHandle::Null;
    QTest::newRow("never opened") << DeadHandle::NeverOpened;
    QTest::newRow("closed (calls after the close)") << DeadHandle::Closed;
    QTest::newRow("of another driver") << DeadHandle::OfAnotherDriver;
}

void tst_DriverContract::onlyLiveHandlesReachTheModule() {
    QFETCH(DeadHandle, which);
    Driver &driver = m_backend.driver();
    const std::unique_ptr<Driver> other = m_backend.makeDriver();
    FT_HANDLE handle = nullptr;
    switch (which) {
    case DeadHandle::Null:
        break;
    case DeadHandle::NeverOpened:
        handle = bogusHandle();
        break;
    case DeadHandle::Closed:
        handle = openModule(driver);
        QVERIFY(handle);
        QCOMPARE(driver.FT_SetBitMode(handle, 0xFF, FT_BITMODE_ASYNC_BITBANG), FT_STATUS(FT_OK));
        QCOMPARE(driver.FT_Close(handle), FT_STATUS(FT_OK));
        break;
    case DeadHandle::OfAnotherDriver:
        handle = openModule(*other);
        QVERIFY(handle);
        break;
    }
    const QStringList before = m_backend.reached();

    std::uint8_t byte = 0x55;
    std::uint32_t written = 77;
    QCOMPARE(driver.FT_SetBaudRate(handle, 9600), FT_STATUS(FT_INVALID_HANDLE));
    QCOMPARE(driver.FT_SetBitMode(handle, 0xFF, 1), FT_STATUS(FT_INVALID_HANDLE));
    QCOMPARE(driver.FT_Write(handle, &byte, 1, &written), FT_STATUS(FT_INVALID_HANDLE));
    std::uint8_t pins = 0x5a;
    QCOMPARE(driver.FT_GetBitMode(handle, &pins), FT_STATUS(FT_INVALID_HANDLE));
    QCOMPARE(driver.FT_Close(handle), FT_STATUS(FT_INVALID_HANDLE));
    QCOMPARE(written, 77u);
    QCOMPARE(pins, 0x5a);
    QCOMPARE(m_backend.reached(), before);
}

void tst_DriverContract::closeTwice_data() {
    QTest::addColumn<bool>("closeFails");
    QTest::newRow("close succeeds") << false;
    // A library frees a handle on FT_Close even when it reports a failure.
    QTest::newRow("close fails") << true;
}

void tst_DriverContract::closeTwice() {
    QFETCH(bool, closeFails);
    Driver &driver = m_backend.driver();
    const FT_HANDLE handle = openModule(driver);
    QVERIFY(handle);
    FT_STATUS expected = FT_OK;
    if (closeFails) {
        const std::optional<FT_STATUS> failing = m_backend.arrangeFailingClose();
        if (!failing)
            QSKIP("this backend has no failing close that frees the handle");
        expected = *failing;
    }
    QCOMPARE(driver.FT_Close(handle), expected);
    const QStringList afterClose = m_backend.reached();
    QCOMPARE(driver.FT_Close(handle), FT_STATUS(FT_INVALID_HANDLE));
    QCOMPARE(m_backend.reached(), afterClose);

    m_backend.clearFailures();
    // The module opens again (the new handle may have the old value); the new one is live.
    const FT_HANDLE again = openModule(driver);
    QVERIFY(again);
    QCOMPARE(driver.FT_SetBaudRate(again, 9600), FT_STATUS(FT_OK));
    QCOMPARE(driver.FT_Close(again), FT_STATUS(FT_OK));
}

void tst_DriverContract::readsThePins_data() {
    // Without a mask, the module is left out of bit-bang mode, where every line reads 1.
    QTest::addColumn<std::optional<std::uint8_t>>("mask");
    QTest::addColumn<std::uint8_t>("latch");
    QTest::newRow("not in bit-bang mode") << std::optional<std::uint8_t>() << std::uint8_t(0);
    QTest::newRow("all outputs") << std::optional<std::uint8_t>(0xFF) << std::uint8_t(0xA5);
    QTest::newRow("all inputs, latch low") << std::optional<std::uint8_t>(0x00) << std::uint8_t(0);
    QTest::newRow("low nibble outputs") << std::optional<std::uint8_t>(0x0F) << std::uint8_t(0x50);
    QTest::newRow("D0 and D7 outputs, both low")
        << std::optional<std::uint8_t>(0x81) << std::uint8_t(0x00);
}

void tst_DriverContract::readsThePins() {
    QFETCH(std::optional<std::uint8_t>, mask);
    QFETCH(std::uint8_t, latch);
    Driver &driver = m_backend.driver();
    const FT_HANDLE handle = openModule(driver);
    QVERIFY(handle);
    if (mask) {
        QCOMPARE(driver.FT_SetBitMode(handle, *mask, FT_BITMODE_ASYNC_BITBANG), FT_STATUS(FT_OK));
        std::uint32_t written = 0;
        QCOMPARE(driver.FT_Write(handle, &latch, 1, &written), FT_STATUS(FT_OK));
    }
    const std::uint8_t expected = mask ? drivenLevels(*mask, latch) : std::uint8_t(0xFF);
    m_backend.preparePins(expected);
    std::uint8_t pins = 0x5a;
    QCOMPARE(driver.FT_GetBitMode(handle, &pins), FT_STATUS(FT_OK));
    QCOMPARE(pins, expected);
    // Nowhere to put the levels: refused before anything reaches the module.
    const QStringList before = m_backend.reached();
    QCOMPARE(driver.FT_GetBitMode(handle, nullptr), FT_STATUS(FT_INVALID_PARAMETER));
    QCOMPARE(m_backend.reached(), before);
    QCOMPARE(driver.FT_Close(handle), FT_STATUS(FT_OK));
}

void tst_DriverContract::moduleInfoOpensNothing() {
    // Where the module sits and whether it is free, asked while it is closed (which leaves it
    // to the kernel), while this driver has it, and beyond the modules attached.
    Driver &driver = m_backend.driver();
    ModuleInfo info;
    info.usbPath = u"untouched"_s;
    QCOMPARE(driver.moduleInfo(0, &info), FT_STATUS(FT_OK));
    QCOMPARE(info, m_backend.infoWhileClosed());
    m_backend.checkAfterListing();

    const FT_HANDLE handle = openModule(driver);
    QVERIFY(handle);
    QCOMPARE(driver.moduleInfo(0, &info), FT_STATUS(FT_OK));
    QCOMPARE(info, m_backend.infoWhileOpen());
    QCOMPARE(driver.FT_Close(handle), FT_STATUS(FT_OK));
    QCOMPARE(driver.moduleInfo(0, &info), FT_STATUS(FT_OK));
    QCOMPARE(info, m_backend.infoWhileClosed());

    for (const int number : {1, -1}) {
        ModuleInfo none;
        none.usbPath = u"untouched"_s;
        QCOMPARE(driver.moduleInfo(number, &none), FT_STATUS(FT_DEVICE_NOT_FOUND));
        QCOMPARE(none.usbPath, u"untouched"_s);
    }
    QCOMPARE(driver.moduleInfo(0, nullptr), FT_STATUS(FT_INVALID_PARAMETER));
}

void tst_DriverContract::modulePulledOut() {
    // Pulled out mid-session: the count drops, every call on the handle fails, the module
    // cannot be opened again, and a close still frees the handle, once.
    Driver &driver = m_backend.driver();
    const FT_HANDLE handle = openModule(driver);
    QVERIFY(handle);
    QCOMPARE(driver.FT_SetBaudRate(handle, 9600), FT_STATUS(FT_OK));

    m_backend.unplug();
    std::uint32_t count = 77;
    QCOMPARE(driver.FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY), FT_STATUS(FT_OK));
    QCOMPARE(count, 0u);
    QVERIFY(driver.FT_SetBaudRate(handle, 9600) != FT_OK);
    QVERIFY(driver.FT_SetBitMode(handle, 0xFF, FT_BITMODE_ASYNC_BITBANG) != FT_OK);
    std::uint8_t byte = 0xFF;
    std::uint32_t written = 77;
    QVERIFY(driver.FT_Write(handle, &byte, 1, &written) != FT_OK);
    QCOMPARE(written, m_backend.zeroesWrittenOnFailure() ? 0u : 77u);
    std::uint8_t pins = 0;
    QVERIFY(driver.FT_GetBitMode(handle, &pins) != FT_OK);
    ModuleInfo info;
    QCOMPARE(driver.moduleInfo(0, &info), FT_STATUS(FT_DEVICE_NOT_FOUND));
    FT_HANDLE again = bogusHandle();
    QCOMPARE(driver.FT_Open(0, &again), FT_STATUS(FT_DEVICE_NOT_FOUND));
    QCOMPARE(again, bogusHandle());
    driver.FT_Close(handle);
    QCOMPARE(driver.FT_Close(handle), FT_STATUS(FT_INVALID_HANDLE));
}

void tst_DriverContract::destroyingClosesWhatIsOpen_data() {
    QTest::addColumn<bool>("pulledOut");
    QTest::newRow("module in") << false;
    QTest::newRow("module pulled out") << true;
}

void tst_DriverContract::destroyingClosesWhatIsOpen() {
    // The user quits with the module open: the module or library gets its handle back.
    QFETCH(bool, pulledOut);
    Driver &driver = m_backend.driver();
    const FT_HANDLE handle = openModule(driver);
    QVERIFY(handle);
    QCOMPARE(driver.FT_SetBaudRate(handle, 9600), FT_STATUS(FT_OK));
    QVERIFY(m_backend.moduleHeldOpen());
    if (pulledOut)
        m_backend.unplug();
    m_backend.dropDriver();
    QVERIFY(!m_backend.moduleHeldOpen());
    m_backend.checkAfterDriverDropped(pulledOut);
}

void tst_DriverContract::windowOnTheModule() {
    // A session in the window as a user has it: count, open, directions, rate, outputs, close.
    TFRM_Main form(m_backend.driver());
    showWindow(form);
    click(form.but_search);
    QCOMPARE(form.ED_count->text(), u"1"_s);
    click(form.but_open);
    QCOMPARE(form.ED_state->text(), u"geöffnet"_s);
    QVERIFY(m_backend.moduleHeldOpen());
    // D0 and D7 outputs, the others inputs; then the rate, after the mode.
    chooseDirections(form, u"EAAAAAAE"_s);
    click(form.BUT_BitMode);
    QCOMPARE(form.BUT_BitMode->text(), u"Mode gesetzt"_s);
    chooseFromList(form.CB_Baud, u"19200"_s);
    QCOMPARE(form.PAN_Baud->caption(), u"19200"_s);
    click(form.BUTT_ALL1);
    m_backend.checkAfterWindowSession();
    click(form.BUT_discon);
    QVERIFY(!m_backend.moduleHeldOpen());
    m_backend.checkAfterWindowClosed();
    // The window keeps its handle; after the close it no longer reaches the module.
    const QStringList afterClose = m_backend.reached();
    click(form.BUT_discon);
    QCOMPARE(m_backend.reached(), afterClose);
}

void tst_DriverContract::windowWithoutModule() {
    m_backend.unplug();
    TFRM_Main form(m_backend.driver());
    showWindow(form);
    click(form.but_search);
    QCOMPARE(form.ED_count->text(), u"0"_s);
    click(form.but_open);
    QCOMPARE(form.ED_state->text(), u"geschlossen"_s);
}

QTEST_MAIN(tst_DriverContract)
#include "tst_drivercontract.moc"
