// SPDX-License-Identifier: MIT
// The layer around a backend that hands each call to its observers (the trace, the problem
// lines): every call reaches the backend once and each observer once, in the order they were
// added, with its status, while the backend's reason is still that call's; an observer that
// goes sees no more. Layers on PassThroughDriver pass on what they do not change.

#include "driver/calltrace.h"
#include "driver/observeddriver.h"
#include "driver/simulated/simulateddriver.h"

#include <QList>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(DriverFunction)

namespace {

struct Seen {
    QString observer;
    DriverCall call;
    // The driver's reason as the observer found it.
    DriverProblem problem;
    std::chrono::nanoseconds took{};
};

class Recorder final : public DriverObserver {
public:
    Recorder(QString name, const Driver &driver, QList<Seen> &log)
        : m_name(std::move(name))
        , m_driver(driver)
        , m_log(log) {}

    void called(const DriverCall &call, std::chrono::nanoseconds took) override {
        m_log.append({m_name, call, m_driver.lastProblem(), took});
    }

private:
    QString m_name;
    const Driver &m_driver;
    QList<Seen> &m_log;
};

// One call of function, with arguments a caller gives it; handle is an open module's.
FT_STATUS callOf(Driver &driver, DriverFunction function, FT_HANDLE handle) {
    switch (function) {
    case DriverFunction::ListDevices: {
        std::uint32_t count = 0;
        return driver.FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY);
    }
    case DriverFunction::Open: {
        FT_HANDLE opened = nullptr;
        return driver.FT_Open(1, &opened);
    }
    case DriverFunction::SetBaudRate:
        return driver.FT_SetBaudRate(handle, 19200);
    case DriverFunction::SetBitMode:
        return driver.FT_SetBitMode(handle, 0x81, FT_BITMODE_ASYNC_BITBANG);
    case DriverFunction::Write: {
        std::uint8_t byte = 0x81;
        std::uint32_t written = 0;
        return driver.FT_Write(handle, &byte, 1, &written);
    }
    case DriverFunction::Close:
        return driver.FT_Close(handle);
    case DriverFunction::GetBitMode: {
        std::uint8_t pins = 0;
        return driver.FT_GetBitMode(handle, &pins);
    }
    case DriverFunction::ModuleInfo: {
        ModuleInfo info;
        return driver.moduleInfo(0, &info);
    }
    }
    return FT_OTHER_ERROR;
}

constexpr DriverFunction EveryFunction[] = {
    DriverFunction::ListDevices, DriverFunction::Open,       DriverFunction::SetBaudRate,
    DriverFunction::SetBitMode,  DriverFunction::Write,      DriverFunction::Close,
    DriverFunction::GetBitMode,  DriverFunction::ModuleInfo,
};

// Sleeps before it passes FT_SetBaudRate on: a backend whose call takes a time the test knows.
class SlowBaudRate final : public PassThroughDriver {
public:
    static constexpr std::chrono::milliseconds Wait{30};

    using PassThroughDriver::PassThroughDriver;

    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override {
        std::this_thread::sleep_for(Wait);
        return inner().FT_SetBaudRate(handle, baudRate);
    }
};

} // namespace

class tst_ObservedDriver : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachCallOnceInOrder_data();
    void eachCallOnceInOrder();
    void observerThatGoesSeesNoMore();
    void timeIsTheCallBeneath();
};

void tst_ObservedDriver::eachCallOnceInOrder_data() {
    QTest::addColumn<DriverFunction>("function");
    QTest::addColumn<bool>("fails");
    for (const DriverFunction function : EveryFunction) {
        const QByteArray name = driverFunctionName(function).toLatin1();
        QTest::newRow(name + " works") << function << false;
        QTest::newRow(name + " fails") << function << true;
    }
}

void tst_ObservedDriver::eachCallOnceInOrder() {
    QFETCH(DriverFunction, function);
    QFETCH(bool, fails);
    SimulatedDriver simulated(2);
    FT_HANDLE handle = nullptr;
    QCOMPARE(simulated.FT_Open(0, &handle), FT_STATUS(FT_OK));
    simulated.clearCalls();
    const DriverProblem reason{
        DriverProblemKind::HeldElsewhere, u"held by the test"_s, {u"001"_s, u"002"_s}};
    if (fails)
        simulated.injectFault(function, FT_IO_ERROR, SimulatedDriver::Persistence::Once, reason);

    ObservedDriver observed(simulated);
    QList<Seen> log;
    Recorder first(u"first"_s, observed, log);
    Recorder second(u"second"_s, observed, log);
    observed.addObserver(first);
    observed.addObserver(second);
    const FT_STATUS status = callOf(observed, function, handle);

    QCOMPARE(status, fails ? FT_STATUS(FT_IO_ERROR) : FT_STATUS(FT_OK));
    QCOMPARE(simulated.calls().size(), std::size_t(1));
    const DriverCall &reached = simulated.calls().front();
    QCOMPARE(reached.function, function);
    QCOMPARE(reached.status, status);
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].observer, u"first"_s);
    QCOMPARE(log[1].observer, u"second"_s);
    for (const Seen &seen : log) {
        QCOMPARE(seen.call, reached);
        QCOMPARE(seen.problem, fails ? reason : DriverProblem{});
    }
    QCOMPARE(observed.lastProblem(), fails ? reason : DriverProblem{});
}

void tst_ObservedDriver::observerThatGoesSeesNoMore() {
    // A removed observer, and a trace that has gone, see no later call; the rest still do.
    SimulatedDriver simulated(1);
    ObservedDriver observed(simulated);
    QList<Seen> log;
    Recorder first(u"first"_s, observed, log);
    Recorder second(u"second"_s, observed, log);
    observed.addObserver(first);
    observed.addObserver(second);
    QStringList traced;
    {
        const CallTrace trace(observed, [&traced](const QString &line) { traced.append(line); });
        callOf(observed, DriverFunction::ListDevices, nullptr);
    }
    observed.removeObserver(first);
    callOf(observed, DriverFunction::ModuleInfo, nullptr);

    QCOMPARE(traced,
             QStringList{u"FT_ListDevices(arg2=null, flags=0x80000000) -> 0 FT_OK, count=1"_s});
    QStringList seen;
    for (const Seen &entry : log)
        seen.append(entry.observer + u' ' + driverFunctionName(entry.call.function));
    QCOMPARE(seen, (QStringList{u"first FT_ListDevices"_s, u"second FT_ListDevices"_s,
                                u"second moduleInfo"_s}));
}

void tst_ObservedDriver::timeIsTheCallBeneath() {
    // Each call's time is the time the driver beneath took; a layer on PassThroughDriver that
    // changes one call passes every other call on as it came.
    SimulatedDriver simulated(1);
    SlowBaudRate slow(simulated);
    ObservedDriver observed(slow);
    QList<Seen> log;
    Recorder recorder(u"recorder"_s, observed, log);
    observed.addObserver(recorder);
    FT_HANDLE handle = nullptr;
    QCOMPARE(observed.FT_Open(0, &handle), FT_STATUS(FT_OK));
    for (const DriverFunction function : EveryFunction)
        if (function != DriverFunction::Open)
            callOf(observed, function, handle);

    QCOMPARE(log.size(), int(std::size(EveryFunction)));
    QCOMPARE(simulated.calls().size(), std::size(EveryFunction));
    for (qsizetype index = 0; index < log.size(); ++index) {
        const Seen &seen = log[index];
        QCOMPARE(seen.call, simulated.calls()[std::size_t(index)]);
        QVERIFY(seen.took >= 0ns);
        if (seen.call.function == DriverFunction::SetBaudRate)
            QVERIFY2(seen.took >= SlowBaudRate::Wait,
                     qPrintable(QString::number(seen.took.count())));
    }
}

QTEST_APPLESS_MAIN(tst_ObservedDriver)
#include "tst_observeddriver.moc"
