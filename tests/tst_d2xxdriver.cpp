// SPDX-License-Identifier: MIT
// The vendor-library backend, loaded from a fake of the library: arguments and statuses pass
// through unchanged, and a missing library or function leaves a panel that starts and fails
// every call. What every backend keeps (handles, failed opens, closing twice, the window on it,
// the close on destruction) is the driver contract's, tst_contract_d2xx.

#include "testsupport.h"
#include "toldproblems.h"

#include "driver/d2xx/d2xxdriver.h"
#include "fakelibraries.h"

#include <QLibrary>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Calls a D2xxDriver that has loaded a fake library, then reads the fake's shared state to see
// what arrived there. The state works both ways: a test writes device counts or forced statuses
// into it before a call and reads the recorded calls and open handles after it. It is fetched once
// for the run and cleared before each test, so no test depends on another's calls. Where the
// library cannot be used, the driver is reached through ToldProblems, which also gathers the lines
// told about it, and one test puts a real window on top.
class tst_D2xxDriver : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void argumentsReachTheLibrary();
    void statusPassesThrough_data();
    void statusPassesThrough();
    void moduleInfoFromTheLibrary();
    void unusableLibrary_data();
    void unusableLibrary();
    void windowWithoutTheLibrary();

private:
    // Points at the state stateOf() returned for the complete fake; nothing here deletes it.
    FakeD2xxState *m_state = nullptr;
};

// Qt Test runs no test function once this one has failed, so the others use m_state without
// checking it for null.
void tst_D2xxDriver::initTestCase() {
    setUpTestApplication();
    m_state = stateOf(FakeLibrary);
    QVERIFY2(m_state, qPrintable(FakeLibrary));
}

// Qt Test calls this before every data row as well as every plain test. The state is overwritten
// in place, so m_state stays valid while recorded calls and forced statuses go.
void tst_D2xxDriver::init() {
    *m_state = FakeD2xxState{};
}

void tst_D2xxDriver::argumentsReachTheLibrary() {
    D2xxDriver driver(FakeLibrary);
    QVERIFY(driver.isLoaded());
    // Set after the driver was constructed, so the 3 expected below has to be fetched at the call,
    // not at loading.
    m_state->deviceCount = 3;

    std::uint32_t count = 0;
    QCOMPARE(driver.FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY), FT_STATUS(FT_OK));
    QCOMPARE(count, 3u);
    FT_HANDLE handle = nullptr;
    QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_OK));
    QVERIFY(handle);
    QCOMPARE(driver.FT_SetBaudRate(handle, 9600), FT_STATUS(FT_OK));
    QCOMPARE(driver.FT_SetBitMode(handle, 0x81, FT_BITMODE_ASYNC_BITBANG), FT_STATUS(FT_OK));
    std::uint8_t byte = 0xA5;
    std::uint32_t written = 0;
    QCOMPARE(driver.FT_Write(handle, &byte, 1, &written), FT_STATUS(FT_OK));
    QCOMPARE(written, 1u);
    QCOMPARE(driver.FT_Close(handle), FT_STATUS(FT_OK));

    // The exact count shows that the driver adds no calls of its own, and it stops the test before
    // entries 0 to 5 are read if fewer were recorded.
    QCOMPARE(m_state->callCount, 6);
    const FakeD2xxCall *calls = m_state->calls;
    QCOMPARE(calls[0].function, FakeD2xxFunction::ListDevices);
    // Compares addresses, not contents: the library must be given the caller's own variable, not a
    // local copy of the driver's.
    QCOMPARE(calls[0].arg1, static_cast<void *>(&count));
    QCOMPARE(calls[0].arg2, nullptr);
    QCOMPARE(calls[0].value, FT_LIST_NUMBER_ONLY);
    QCOMPARE(calls[1].function, FakeD2xxFunction::Open);
    QCOMPARE(calls[1].value, 0u);
    QCOMPARE(calls[1].handle, handle);
    QCOMPARE(calls[2].function, FakeD2xxFunction::SetBaudRate);
    QCOMPARE(calls[2].handle, handle);
    QCOMPARE(calls[2].value, 9600u);
    QCOMPARE(calls[3].function, FakeD2xxFunction::SetBitMode);
    QCOMPARE(calls[3].handle, handle);
    QCOMPARE(calls[3].mask, std::uint8_t(0x81));
    QCOMPARE(calls[3].mode, std::uint8_t(1));
    QCOMPARE(calls[4].function, FakeD2xxFunction::Write);
    QCOMPARE(calls[4].handle, handle);
    QCOMPARE(calls[4].arg1, static_cast<void *>(&byte));
    QCOMPARE(calls[4].value, 1u);
    QCOMPARE(calls[4].bytes[0], std::uint8_t(0xA5));
    QCOMPARE(calls[5].function, FakeD2xxFunction::Close);
    QCOMPARE(calls[5].handle, handle);
    QCOMPARE(m_state->openHandles, 0);
}

// Each row makes one function fail. Qt Test checks the streamed type against the column's, hence
// the FT_STATUS casts.
void tst_D2xxDriver::statusPassesThrough_data() {
    QTest::addColumn<FakeD2xxFunction>("function");
    QTest::addColumn<FT_STATUS>("status");
    QTest::newRow("list: I/O error") << FakeD2xxFunction::ListDevices << FT_STATUS(FT_IO_ERROR);
    QTest::newRow("open: not found") << FakeD2xxFunction::Open << FT_STATUS(FT_DEVICE_NOT_FOUND);
    QTest::newRow("open: not opened") << FakeD2xxFunction::Open << FT_STATUS(FT_DEVICE_NOT_OPENED);
    QTest::newRow("rate: invalid")
        << FakeD2xxFunction::SetBaudRate << FT_STATUS(FT_INVALID_BAUD_RATE);
    QTest::newRow("mode: not supported")
        << FakeD2xxFunction::SetBitMode << FT_STATUS(FT_NOT_SUPPORTED);
    QTest::newRow("write: I/O error") << FakeD2xxFunction::Write << FT_STATUS(FT_IO_ERROR);
    QTest::newRow("close: other") << FakeD2xxFunction::Close << FT_STATUS(FT_OTHER_ERROR);
    QTest::newRow("read pins: I/O error") << FakeD2xxFunction::GetBitMode << FT_STATUS(FT_IO_ERROR);
    // A driver that mapped statuses onto a list of known codes would lose this one.
    QTest::newRow("unknown code") << FakeD2xxFunction::SetBaudRate << FT_STATUS(0x1234);
}

void tst_D2xxDriver::statusPassesThrough() {
    QFETCH(FakeD2xxFunction, function);
    QFETCH(FT_STATUS, status);
    D2xxDriver driver(FakeLibrary);
    m_state->status[static_cast<int>(function)] = status;
    // In the row "rate: invalid", only FT_SetBaudRate should give FT_INVALID_BAUD_RATE; the other
    // six calls should still give FT_OK, so one failure must not colour the next call.
    const auto expected = [&](FakeD2xxFunction f) {
        return f == function ? status : FT_STATUS(FT_OK);
    };

    std::uint32_t count = 0;
    QCOMPARE(driver.FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY),
             expected(FakeD2xxFunction::ListDevices));
    FT_HANDLE handle = nullptr;
    QCOMPARE(driver.FT_Open(0, &handle), expected(FakeD2xxFunction::Open));
    // A failed open leaves no handle for the remaining calls, so the open rows end here and never
    // reach the call count.
    if (function == FakeD2xxFunction::Open)
        return;
    QCOMPARE(driver.FT_SetBaudRate(handle, 19200), expected(FakeD2xxFunction::SetBaudRate));
    QCOMPARE(driver.FT_SetBitMode(handle, 0xFF, 1), expected(FakeD2xxFunction::SetBitMode));
    std::uint8_t byte = 0;
    std::uint32_t written = 0;
    QCOMPARE(driver.FT_Write(handle, &byte, 1, &written), expected(FakeD2xxFunction::Write));
    std::uint8_t pins = 0;
    QCOMPARE(driver.FT_GetBitMode(handle, &pins), expected(FakeD2xxFunction::GetBitMode));
    QCOMPARE(driver.FT_Close(handle), expected(FakeD2xxFunction::Close));
    // Seven calls, the failing one included: after an error the driver keeps forwarding on the
    // same handle.
    QCOMPARE(m_state->callCount, 7);
}

void tst_D2xxDriver::moduleInfoFromTheLibrary() {
    // The library's device list tells which modules are open, and whether by this driver.
    D2xxDriver driver(FakeLibrary);
    m_state->deviceCount = 2;
    // A bit mask by module index: 0x2 has bit 1 set, so module 1 is held by someone else and
    // module 0 is free.
    m_state->openElsewhere = 0x2;
    ModuleInfo info;
    QCOMPARE(driver.moduleInfo(0, &info), FT_STATUS(FT_OK));
    QCOMPARE(info, (ModuleInfo{{}, ModuleAvailability::Free, {}}));
    QCOMPARE(driver.moduleInfo(1, &info), FT_STATUS(FT_OK));
    QCOMPARE(info.availability, ModuleAvailability::Taken);
    QCOMPARE(info.reason,
             (DriverProblem{DriverProblemKind::HeldElsewhere,
                            u"the FTDI module with the serial number 'FAKE0002' is in use: another "
                            "program has opened it"_s}));
    FT_HANDLE handle = nullptr;
    QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_OK));
    QCOMPARE(driver.moduleInfo(0, &info), FT_STATUS(FT_OK));
    // Taken with an empty reason is how a module held by this driver differs from one held
    // elsewhere, which carries a HeldElsewhere problem.
    QCOMPARE(info, (ModuleInfo{{}, ModuleAvailability::Taken, {}}));
    // With two modules the valid indexes are 0 and 1, so 2 is the first one past the end.
    QCOMPARE(driver.moduleInfo(2, &info), FT_STATUS(FT_DEVICE_NOT_FOUND));
    m_state->status[int(FakeD2xxFunction::GetDeviceInfoDetail)] = FT_IO_ERROR;
    QCOMPARE(driver.moduleInfo(0, &info), FT_STATUS(FT_IO_ERROR));
    QCOMPARE(driver.FT_Close(handle), FT_STATUS(FT_OK));
}

// The messages are regular expressions anchored at both ends, so the whole line is checked. The
// loader's own explanation in the brackets varies and is matched by .+ alone.
void tst_D2xxDriver::unusableLibrary_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing library")
        << u"/nonexistent/libftd2xx-missing.so"_s
        << uR"(^orvant-panel: the D2XX library '/nonexistent/libftd2xx-missing\.so' could not be loaded \(.+\); no module can be reached\.$)"_s;
    QTest::newRow("missing function")
        << FakeLibraryWithoutWrite
        << QStringLiteral("^orvant-panel: the D2XX library '%1' lacks FT_Write; no module can "
                          "be reached\\.$")
               .arg(QRegularExpression::escape(FakeLibraryWithoutWrite));
}

void tst_D2xxDriver::unusableLibrary() {
    QFETCH(QString, library);
    QFETCH(QString, message);
    // This library has a state of its own, which init() does not clear, so it is reset here by
    // hand.
    FakeD2xxState *state = stateOf(FakeLibraryWithoutWrite);
    QVERIFY(state);
    *state = FakeD2xxState{};

    // The backend keeps why and tells nobody; the panel tells it once, as it starts.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    // Constructed after failOnWarning(), so a warning given while loading fails the test too.
    D2xxDriver backend(library);
    QVERIFY(!backend.isLoaded());
    ToldProblems told(backend);
    Driver &driver = told.driver;

    // The 77s and the bogus handle are markers: a failed call must leave its output arguments as
    // they were, neither filled nor zeroed.
    std::uint32_t count = 77;
    QVERIFY(driver.FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY) != FT_OK);
    FT_HANDLE handle = bogusHandle();
    QVERIFY(driver.FT_Open(0, &handle) != FT_OK);
    QVERIFY(driver.FT_SetBaudRate(handle, 9600) != FT_OK);
    QVERIFY(driver.FT_SetBitMode(handle, 0xFF, 1) != FT_OK);
    std::uint8_t byte = 0;
    std::uint32_t written = 77;
    QVERIFY(driver.FT_Write(handle, &byte, 1, &written) != FT_OK);
    QVERIFY(driver.FT_Close(handle) != FT_OK);
    QCOMPARE(count, 77u);
    QCOMPARE(handle, bogusHandle());
    QCOMPARE(written, 77u);
    // The functions that are there were not called either.
    QCOMPARE(state->callCount, 0);
    QVERIFY2(told.toldOnce(QRegularExpression(message)), qPrintable(told.lines.join(u'\n')));
}

// Declaration order matters: the form uses told.driver, which rests on the backend, and
// destruction runs in reverse, so the window goes first.
void tst_D2xxDriver::windowWithoutTheLibrary() {
    D2xxDriver backend(u"/nonexistent/libftd2xx-missing.so"_s);
    ToldProblems told(backend);
    // Checked before the form exists, so the message cannot depend on a window or a click.
    QVERIFY(told.toldOnce(QRegularExpression(u"could not be loaded"_s)));
    TFRM_Main form(told.driver);
    showWindow(form);
    click(form.but_search);
    QCOMPARE(form.ED_count->text(), u"Fehler"_s);
    click(form.but_open);
    QCOMPARE(form.ED_state->text(), u"geschlossen"_s);
}

QTEST_MAIN(tst_D2xxDriver)
#include "tst_d2xxdriver.moc"
