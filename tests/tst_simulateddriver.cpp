// SPDX-License-Identifier: MIT
// The simulated backend behaves like a careful real driver: it checks handles and arguments,
// records every call, and fails on demand. What every backend keeps is the driver contract's,
// tst_contract_simulated.

#include "testsupport.h"

#include "driver/calltrace.h"

#include <QRegularExpression>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// Exercises the simulated driver through the same calls a real backend answers, then looks behind
// them at the module state, the call record and the reason for the last failure. Qt Test runs each
// slot by itself; where a slot has a partner ending in _data, that one runs first and the slot is
// repeated for each of its rows. Each test builds its own driver, so handles, faults and records
// never carry over from one to the next. The two tracing tests put an ObservedDriver between the
// caller and the simulated one and compare the text lines a CallTrace reports.
class tst_SimulatedDriver : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void handlesAreUniqueAndChecked();
    void openSkipsUnpluggedModules();
    void unplugAndReplug();
    void parameterChecks_data();
    void parameterChecks();
    void faultsOnceOrUntilCleared();
    void faultWithReason();
    void recordKeepsTheLatestCalls();
    void lineLevels_data();
    void lineLevels();
    void observerSeesEveryChange();
    void identityCountsAttachedModules();
    void listedTextIsCutToFit_data();
    void listedTextIsCutToFit();
    void tracingPassesThroughAndReports();
    void tracedDeviceNumber_data();
    void tracedDeviceNumber();
};

void tst_SimulatedDriver::handlesAreUniqueAndChecked() {
    // Two modules are needed: one to close and reopen, and one that stays open throughout, so that
    // a call reaching the wrong module would show.
    SimulatedDriver driver(2);
    FT_HANDLE first = nullptr;
    FT_HANDLE second = nullptr;
    QCOMPARE(driver.FT_Open(0, &first), FT_STATUS(FT_OK));
    QCOMPARE(driver.FT_Open(1, &second), FT_STATUS(FT_OK));
    QVERIFY(first && second && first != second);
    QCOMPARE(driver.FT_Close(first), FT_STATUS(FT_OK));
    // A closed handle, a null one and one never handed out are all refused, never a crash.
    QCOMPARE(driver.FT_SetBaudRate(first, 9600), FT_STATUS(FT_INVALID_HANDLE));
    QCOMPARE(driver.FT_Close(first), FT_STATUS(FT_INVALID_HANDLE));
    QCOMPARE(driver.FT_SetBitMode(nullptr, 0xFF, 1), FT_STATUS(FT_INVALID_HANDLE));
    std::uint8_t byte = 1;
    std::uint32_t written = 0;
    // The handle is an arbitrary number that no FT_Open returned. The driver has to recognise it
    // by comparing, since following it as a pointer would read memory that belongs to nobody.
    QCOMPARE(driver.FT_Write(reinterpret_cast<FT_HANDLE>(0x1234), &byte, 1, &written),
             FT_STATUS(FT_INVALID_HANDLE));
    QCOMPARE(written, 0u);
    // Reopening gives a new handle; the old one stays dead.
    FT_HANDLE again = nullptr;
    // Number 0 still means the first module although the second is open.
    QCOMPARE(driver.FT_Open(0, &again), FT_STATUS(FT_OK));
    QVERIFY(again != first);
    QCOMPARE(driver.FT_SetBaudRate(first, 9600), FT_STATUS(FT_INVALID_HANDLE));
    QCOMPARE(driver.FT_SetBaudRate(again, 19200), FT_STATUS(FT_OK));
    QCOMPARE(driver.module(0).baudRate, 19200u);
    // The rate set through the new handle went to module 0 alone; the neighbour still has the rate
    // it started with.
    QCOMPARE(driver.module(1).baudRate, VirtualModule::PowerOnBaudRate);
}

void tst_SimulatedDriver::openSkipsUnpluggedModules() {
    // Device numbers count the attached modules, as the driver's list does.
    SimulatedDriver driver(3);
    // With module 0 gone the numbers shift down: 0 now opens module 1, 1 opens module 2, and 2 is
    // past the end. module() keeps counting fixed places, so its index is not the number given to
    // FT_Open.
    driver.unplug(0);
    FT_HANDLE handle = nullptr;
    QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_OK));
    QVERIFY(driver.module(1).open);
    // Module 1 is open by now and still counts, otherwise number 1 would not reach module 2. The
    // handle from the first open is overwritten here; the test needs only the module's open flag.
    QCOMPARE(driver.FT_Open(1, &handle), FT_STATUS(FT_OK));
    QVERIFY(driver.module(2).open);
    QCOMPARE(driver.FT_Open(2, &handle), FT_STATUS(FT_DEVICE_NOT_FOUND));
}

void tst_SimulatedDriver::unplugAndReplug() {
    SimulatedDriver driver(1);
    FT_HANDLE handle = nullptr;
    QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_OK));
    // Mode and mask are moved away from zero before the unplugging, so that finding both at zero
    // after the replug proves a reset.
    QCOMPARE(driver.FT_SetBitMode(handle, 0x0F, 1), FT_STATUS(FT_OK));
    driver.unplug(0);
    // Starts at 9 so that the 0 checked below can only have come from the driver.
    std::uint32_t count = 9;
    QCOMPARE(driver.FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY), FT_STATUS(FT_OK));
    QCOMPARE(count, 0u);
    // While the module is out, its handle is still known and calls on it fail as input/output
    // errors. Only after the replug does the same handle become an invalid one, so a caller can
    // tell the two situations apart.
    QCOMPARE(driver.FT_SetBaudRate(handle, 9600), FT_STATUS(FT_IO_ERROR));
    std::uint8_t byte = 0xFF;
    std::uint32_t written = 0;
    QCOMPARE(driver.FT_Write(handle, &byte, 1, &written), FT_STATUS(FT_IO_ERROR));
    FT_HANDLE other = nullptr;
    QCOMPARE(driver.FT_Open(0, &other), FT_STATUS(FT_DEVICE_NOT_FOUND));

    driver.replug(0);
    // The module is back in its power-on state; the old handle does not reach it.
    QCOMPARE(driver.module(0).bitMode, FT_BITMODE_RESET);
    QCOMPARE(driver.module(0).directionMask, std::uint8_t(0));
    QVERIFY(!driver.module(0).open);
    QCOMPARE(driver.FT_SetBaudRate(handle, 9600), FT_STATUS(FT_INVALID_HANDLE));
    QCOMPARE(driver.FT_Open(0, &other), FT_STATUS(FT_OK));
    QVERIFY(other != handle);
    QCOMPARE(driver.FT_Close(other), FT_STATUS(FT_OK));
}

// The rates cover both ends: 0 and 3000001 are refused, 300 is accepted. Of the modes, 0 and 1 are
// accepted and 4 is refused.
void tst_SimulatedDriver::parameterChecks_data() {
    QTest::addColumn<DriverFunction>("function");
    QTest::addColumn<std::uint32_t>("value");
    QTest::addColumn<FT_STATUS>("status");
    QTest::newRow("rate 0") << DriverFunction::SetBaudRate << 0u << FT_STATUS(FT_INVALID_BAUD_RATE);
    QTest::newRow("rate too high")
        << DriverFunction::SetBaudRate << 3000001u << FT_STATUS(FT_INVALID_BAUD_RATE);
    QTest::newRow("rate 300") << DriverFunction::SetBaudRate << 300u << FT_STATUS(FT_OK);
    QTest::newRow("mode 1") << DriverFunction::SetBitMode << 1u << FT_STATUS(FT_OK);
    QTest::newRow("mode 0") << DriverFunction::SetBitMode << 0u << FT_STATUS(FT_OK);
    QTest::newRow("mode 4") << DriverFunction::SetBitMode << 4u << FT_STATUS(FT_INVALID_PARAMETER);
}

void tst_SimulatedDriver::parameterChecks() {
    QFETCH(DriverFunction, function);
    QFETCH(std::uint32_t, value);
    QFETCH(FT_STATUS, status);
    SimulatedDriver driver(1);
    FT_HANDLE handle = nullptr;
    QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_OK));
    // A row for any function other than SetBaudRate ends up in FT_SetBitMode, so a new function in
    // the table needs its own branch here. The cast keeps only the low eight bits of the value,
    // which is enough for the modes listed.
    const FT_STATUS got = function == DriverFunction::SetBaudRate
                              ? driver.FT_SetBaudRate(handle, value)
                              : driver.FT_SetBitMode(handle, 0xAA, std::uint8_t(value));
    QCOMPARE(got, status);
    // A refused call is recorded too, with the status that the caller received.
    QCOMPARE(driver.calls().back().status, status);
}

void tst_SimulatedDriver::faultsOnceOrUntilCleared() {
    SimulatedDriver driver(1);
    FT_HANDLE handle = nullptr;
    QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_OK));
    // Without a persistence argument the fault is used up by the first matching call: the first
    // FT_SetBaudRate fails and leaves the rate alone, the second one works.
    driver.injectFault(DriverFunction::SetBaudRate, FT_IO_ERROR);
    QCOMPARE(driver.FT_SetBaudRate(handle, 1200), FT_STATUS(FT_IO_ERROR));
    QCOMPARE(driver.module(0).baudRate, VirtualModule::PowerOnBaudRate);
    QCOMPARE(driver.FT_SetBaudRate(handle, 1200), FT_STATUS(FT_OK));

    driver.injectFault(DriverFunction::Write, FT_OTHER_ERROR,
                       SimulatedDriver::Persistence::UntilCleared);
    std::uint8_t byte = 0x42;
    // Starts at 5, a count that a write of one byte cannot produce, so the check after the loop
    // shows that the failing writes left the variable untouched.
    std::uint32_t written = 5;
    for (int attempt = 0; attempt < 3; ++attempt)
        QCOMPARE(driver.FT_Write(handle, &byte, 1, &written), FT_STATUS(FT_OTHER_ERROR));
    QCOMPARE(written, 5u);
    QCOMPARE(driver.module(0).bytesReceived, 0u);
    // Other calls are not affected.
    QCOMPARE(driver.FT_SetBitMode(handle, 0xFF, 1), FT_STATUS(FT_OK));
    driver.clearFaults();
    QCOMPARE(driver.FT_Write(handle, &byte, 1, &written), FT_STATUS(FT_OK));
    QCOMPARE(written, 1u);
    QCOMPARE(driver.module(0).outputLatch, std::uint8_t(0x42));
    // Every call was recorded, failed or not.
    QCOMPARE(driver.calls().size(), std::size_t(8));
}

void tst_SimulatedDriver::recordKeepsTheLatestCalls() {
    // The record is bounded: past its limit the oldest calls go, the latest stay in order.
    SimulatedDriver driver;
    FT_HANDLE handle = nullptr;
    QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_OK));
    constexpr std::uint32_t Beyond = 5;
    // With the open, the driver gets CallRecordLimit + 6 calls, so six must go: the open and the
    // rates 1000 to 1004. That leaves 1005, which is 1000 + Beyond, at the front.
    const std::uint32_t rates = std::uint32_t(SimulatedDriver::CallRecordLimit) + Beyond;
    // Each call has a rate of its own, so the value in a record tells which call it was. The rates
    // have to stay within the range the driver accepts, or the check in the loop fails.
    for (std::uint32_t rate = 1000; rate < 1000 + rates; ++rate)
        QCOMPARE(driver.FT_SetBaudRate(handle, rate), FT_STATUS(FT_OK));
    QCOMPARE(driver.calls().size(), SimulatedDriver::CallRecordLimit);
    // The open and the first rates went; the rest are there, oldest first.
    QCOMPARE(driver.calls().front().function, DriverFunction::SetBaudRate);
    QCOMPARE(driver.calls().front().value, 1000 + Beyond);
    QCOMPARE(driver.calls().back().value, 1000 + rates - 1);
    // Each value is one above its predecessor, which rules out a gap, a repeat or a swap anywhere
    // in the record, not just at its two ends.
    for (std::size_t index = 1; index < driver.calls().size(); ++index)
        QCOMPARE(driver.calls()[index].value, driver.calls()[index - 1].value + 1);
    // The module itself saw every call.
    QCOMPARE(driver.module(0).baudRate, 1000 + rates - 1);
    driver.clearCalls();
    QVERIFY(driver.calls().empty());
}

void tst_SimulatedDriver::faultWithReason() {
    // The reason belongs to the call that failed: each failing call keeps it, telling nobody,
    // and the next call that works, or fails for no reason, has none.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    SimulatedDriver driver;
    const DriverProblem reason{DriverProblemKind::NoPermission, u"no permission."_s};
    driver.injectFault(DriverFunction::Open, FT_DEVICE_NOT_OPENED,
                       SimulatedDriver::Persistence::UntilCleared, reason);
    QVERIFY(driver.lastProblem().isNone());
    FT_HANDLE handle = nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_DEVICE_NOT_OPENED));
        QCOMPARE(driver.lastProblem(), reason);
    }
    std::uint32_t count = 0;
    // A successful call of another function clears the reason even though the fault on Open is
    // still in place.
    QCOMPARE(driver.FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY), FT_STATUS(FT_OK));
    QVERIFY(driver.lastProblem().isNone());
    // The lasting fault has to go first, so that the next failure comes from the new fault, which
    // has no reason and strikes once.
    driver.clearFaults();
    driver.injectFault(DriverFunction::Open, FT_DEVICE_NOT_OPENED);
    QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_DEVICE_NOT_OPENED));
    QVERIFY(driver.lastProblem().isNone());
    QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_OK));
    QVERIFY(driver.lastProblem().isNone());
}

// An output line shows the written bit and an input reads high, so in mode 1 the levels are
// (written & mask) | ~mask. For "low outputs" that is 0x00 | 0xF0 = 0xF0. In mode 0 the mask does
// not matter: all eight lines read high although it is 0xFF and zero was written.
void tst_SimulatedDriver::lineLevels_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("levels");
    QTest::newRow("mode off: pull-ups") << 0 << 0xFF << 0x00 << 0xFF;
    QTest::newRow("all outputs") << 1 << 0xFF << 0x5A << 0x5A;
    QTest::newRow("all inputs") << 1 << 0x00 << 0x00 << 0xFF;
    QTest::newRow("low outputs") << 1 << 0x0F << 0x00 << 0xF0;
}

void tst_SimulatedDriver::lineLevels() {
    QFETCH(int, mode);
    QFETCH(int, mask);
    QFETCH(int, written);
    QFETCH(int, levels);
    SimulatedDriver driver(1);
    FT_HANDLE handle = nullptr;
    QCOMPARE(driver.FT_Open(0, &handle), FT_STATUS(FT_OK));
    QCOMPARE(driver.FT_SetBitMode(handle, std::uint8_t(mask), std::uint8_t(mode)),
             FT_STATUS(FT_OK));
    std::uint8_t byte = std::uint8_t(written);
    std::uint32_t count = 0;
    QCOMPARE(driver.FT_Write(handle, &byte, 1, &count), FT_STATUS(FT_OK));
    QCOMPARE(int(driver.module(0).lineLevels()), levels);
}

// The rows hold whole lines, so a change to the trace format has to be made here as well. A failed
// open shows no handle, and the lowest int is there because its sign cannot be flipped within an
// int.
void tst_SimulatedDriver::tracedDeviceNumber_data() {
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("line");
    QTest::newRow("first") << 0 << u"FT_Open(device=0) -> 0 FT_OK, handle=0x1"_s;
    QTest::newRow("beyond the list") << 1 << u"FT_Open(device=1) -> 2 FT_DEVICE_NOT_FOUND"_s;
    QTest::newRow("negative") << -1 << u"FT_Open(device=-1) -> 2 FT_DEVICE_NOT_FOUND"_s;
    QTest::newRow("lowest") << std::numeric_limits<int>::min()
                            << u"FT_Open(device=-2147483648) -> 2 FT_DEVICE_NOT_FOUND"_s;
}

void tst_SimulatedDriver::tracedDeviceNumber() {
    // The trace shows the number the caller passed, sign and all.
    QFETCH(int, device);
    SimulatedDriver simulated(1);
    QStringList lines;
    ObservedDriver tracing(simulated);
    // The trace reports into `lines` by reference, so the list has to be declared before it and
    // outlive it. The trace object itself must stay alive while the calls are made, which is why
    // it has a name.
    const CallTrace trace(tracing, [&](const QString &line) { lines.append(line); });
    FT_HANDLE handle = nullptr;
    tracing.FT_Open(device, &handle);
    // value(0) gives an empty string if nothing was traced, so the comparison fails with a message
    // where an index would be out of range.
    QTEST(lines.value(0), "line");
}

void tst_SimulatedDriver::observerSeesEveryChange() {
    SimulatedDriver driver(1);
    int notified = 0;
    driver.setObserver([&] { ++notified; });
    FT_HANDLE handle = nullptr;
    driver.FT_Open(0, &handle);
    driver.FT_SetBaudRate(nullptr, 9600);
    driver.unplug(0);
    driver.replug(0);
    // One each for the open, the refused call on a null handle, the unplug and the replug: a call
    // that changes nothing in a module is announced as well. The count is read with no event loop
    // running, so the observer has to be called directly.
    QCOMPARE(notified, 4);
}

namespace {

// Asks for one text of the module with this number; `what` chooses the serial number or the
// description. A failure comes back as text such as "status 2", so that callers can compare either
// outcome with a single string.
QString listed(Driver &driver, int number, std::uint32_t what) {
    char text[FT_LIST_TEXT_SIZE] = {};
    // With FT_LIST_BY_INDEX the first argument carries the number itself in the shape of a
    // pointer; it is not an address.
    const FT_STATUS status = driver.FT_ListDevices(reinterpret_cast<void *>(std::uintptr_t(number)),
                                                   text, FT_LIST_BY_INDEX | what);
    return status == FT_OK ? QString::fromUtf8(text) : u"status %1"_s.arg(status);
}

} // namespace

void tst_SimulatedDriver::identityCountsAttachedModules() {
    // Numbers count the attached modules, as FT_Open does; a module keeps its identity when
    // it is pulled out and plugged in again.
    SimulatedDriver driver(3);
    // setIdentity and unplug take the module's fixed place, while listed(), FT_Open and moduleInfo
    // take the number among the attached ones. With module 1 out, place 2 answers to number 1;
    // after the replug it answers to number 2.
    driver.setIdentity(2, {u"LAB-B"_s, u"Rig B"_s, u"1-1.4"_s});
    driver.unplug(1);
    QCOMPARE(listed(driver, 0, FT_OPEN_BY_SERIAL_NUMBER), u"SIM00001"_s);
    QCOMPARE(listed(driver, 1, FT_OPEN_BY_SERIAL_NUMBER), u"LAB-B"_s);
    QCOMPARE(listed(driver, 1, FT_OPEN_BY_DESCRIPTION), u"Rig B"_s);
    QCOMPARE(listed(driver, 2, FT_OPEN_BY_SERIAL_NUMBER), u"status 2"_s);
    FT_HANDLE handle = nullptr;
    QCOMPARE(driver.FT_Open(1, &handle), FT_STATUS(FT_OK));
    ModuleInfo info;
    QCOMPARE(driver.moduleInfo(1, &info), FT_STATUS(FT_OK));
    // The open through number 1 took the module at place 2, and moduleInfo finds the same one
    // under that number: its location, and that it is taken.
    QCOMPARE(info, (ModuleInfo{u"1-1.4"_s, ModuleAvailability::Taken, {}}));
    QCOMPARE(driver.moduleInfo(0, &info), FT_STATUS(FT_OK));
    // The same `info` is used again, so this also shows that the location left from the previous
    // call is overwritten with an empty one.
    QCOMPARE(info, (ModuleInfo{{}, ModuleAvailability::Free, {}}));
    driver.replug(1);
    QCOMPARE(listed(driver, 1, FT_OPEN_BY_SERIAL_NUMBER), u"SIM00002"_s);
    QCOMPARE(listed(driver, 2, FT_OPEN_BY_SERIAL_NUMBER), u"LAB-B"_s);
}

// At most 63 bytes of text come back. The limit counts UTF-8 bytes, not characters: 62 letters and
// "ü" make 64 bytes, so only the 62 letters remain, and the "z" after it is not moved up into the
// free byte.
void tst_SimulatedDriver::listedTextIsCutToFit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("listed");
    const QString fits = QString(63, u'x');
    QTest::newRow("63 bytes fit") << fits << fits;
    QTest::newRow("64 bytes are cut") << fits + u'y' << fits;
    // "ü" is two bytes in UTF-8: at byte 63 it would be cut in half, so it goes whole.
    QTest::newRow("never half a character") << QString(62, u'x') + u"üz"_s << QString(62, u'x');
    QTest::newRow("empty") << QString() << QString();
}

void tst_SimulatedDriver::listedTextIsCutToFit() {
    QFETCH(QString, text);
    SimulatedDriver driver(1);
    driver.setIdentity(0, {text, text, {}});
    // The first `listed` is the helper function, the quoted one is the column with the expected
    // text.
    QTEST(listed(driver, 0, FT_OPEN_BY_DESCRIPTION), "listed");
}

// Every driver call here goes through the tracing driver; only the faults are set on the simulated
// one directly. A call made past the tracing driver would be in the simulated record but not in
// `lines`, and the comparison at the end would fail.
void tst_SimulatedDriver::tracingPassesThroughAndReports() {
    SimulatedDriver simulated(1);
    QStringList lines;
    ObservedDriver tracing(simulated);
    const CallTrace trace(tracing, [&](const QString &line) { lines.append(line); });
    std::uint32_t count = 0;
    FT_HANDLE handle = nullptr;
    QCOMPARE(tracing.FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY), FT_STATUS(FT_OK));
    QCOMPARE(count, 1u);
    QCOMPARE(tracing.FT_Open(0, &handle), FT_STATUS(FT_OK));
    QCOMPARE(tracing.FT_SetBaudRate(handle, 115200), FT_STATUS(FT_OK));
    QCOMPARE(tracing.FT_SetBitMode(handle, 0x81, 1), FT_STATUS(FT_OK));
    std::uint8_t byte = 0x81;
    std::uint32_t written = 0;
    QCOMPARE(tracing.FT_Write(handle, &byte, 1, &written), FT_STATUS(FT_OK));
    QCOMPARE(written, 1u);
    std::uint8_t pins = 0;
    QCOMPARE(tracing.FT_GetBitMode(handle, &pins), FT_STATUS(FT_OK));
    // The mask 0x81 makes only the top and bottom lines outputs, and both were written high; the
    // other six are inputs and read high, which gives 0xff.
    QCOMPARE(pins, 0xff);
    char serial[FT_LIST_TEXT_SIZE] = {};
    // The null first argument is number 0 here, and the trace shows it as index=0. In the counting
    // call above, the flags make the first argument the place for the count.
    QCOMPARE(tracing.FT_ListDevices(nullptr, serial, FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER),
             FT_STATUS(FT_OK));
    QCOMPARE(serial, "SIM00001");
    ModuleInfo info;
    QCOMPARE(tracing.moduleInfo(0, &info), FT_STATUS(FT_OK));
    QCOMPARE(info.availability, ModuleAvailability::Taken);
    // A status the vendor library does not define is shown by its number alone.
    simulated.injectFault(DriverFunction::ModuleInfo, 42);
    // There is only one module, yet number 1 gives 42: the injected status takes the place of the
    // driver's own answer.
    QCOMPARE(tracing.moduleInfo(1, &info), FT_STATUS(42));
    simulated.injectFault(DriverFunction::Close, FT_IO_ERROR);
    QCOMPARE(tracing.FT_Close(handle), FT_STATUS(FT_IO_ERROR));
    // The order is that of the calls above, one line for each, including the two that failed.
    // Results such as the count or the handle appear only on lines with status 0, and "usb=?"
    // stands for the location this module was never given.
    QCOMPARE(lines,
             QStringList({
                 u"FT_ListDevices(arg2=null, flags=0x80000000) -> 0 FT_OK, count=1"_s,
                 u"FT_Open(device=0) -> 0 FT_OK, handle=0x1"_s,
                 u"FT_SetBaudRate(handle=0x1, baud=115200) -> 0 FT_OK"_s,
                 u"FT_SetBitMode(handle=0x1, mask=0x81, mode=1) -> 0 FT_OK"_s,
                 u"FT_Write(handle=0x1, data=[81], length=1) -> 0 FT_OK, written=1"_s,
                 u"FT_GetBitMode(handle=0x1) -> 0 FT_OK, pins=0xff"_s,
                 u"FT_ListDevices(index=0, flags=0x40000001) -> 0 FT_OK, text=\"SIM00001\""_s,
                 u"moduleInfo(device=0) -> 0 FT_OK, usb=?, taken"_s,
                 u"moduleInfo(device=1) -> 42"_s,
                 u"FT_Close(handle=0x1) -> 4 FT_IO_ERROR"_s,
             }));
    // The trace reads the same as the simulated backend's own record.
    QStringList recorded;
    for (const DriverCall &call : simulated.calls())
        recorded.append(formatDriverCall(call));
    QCOMPARE(recorded, lines);
}

// Runs the tests without an application object, so nothing added here may rely on one or on its
// event loop.
QTEST_APPLESS_MAIN(tst_SimulatedDriver)
#include "tst_simulateddriver.moc"
