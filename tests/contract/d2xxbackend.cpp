// SPDX-License-Identifier: MIT
// The driver contract on the vendor-library backend, loaded from the fake of the library.
// What the library says about a module that is missing, busy or gone, the fake is told to
// say.

#include "drivercontract.h"

#include "driver/d2xx/d2xxdriver.h"
#include "fakelibraries.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class D2xxBackend final : public ContractBackend {
public:
    QString name() const override { return u"d2xx"_s; }

    QString unavailableReason() const override {
        return stateOf(FakeLibrary) ? QString()
                                    : u"the fake library does not load: "_s + FakeLibrary;
    }

    void setUp() override {
        m_state = stateOf(FakeLibrary);
        QVERIFY2(m_state, qPrintable(FakeLibrary));
        *m_state = FakeD2xxState{};
        m_driver = std::make_unique<D2xxDriver>(FakeLibrary);
        QVERIFY(m_driver->isLoaded());
    }
    void tearDown() override { m_driver.reset(); }
    Driver &driver() override { return *m_driver; }
    std::unique_ptr<Driver> makeDriver() override {
        return std::make_unique<D2xxDriver>(FakeLibrary);
    }

    bool countsModulesItself() const override { return false; }

    // The calls the library received.
    QStringList reached() const override {
        QStringList lines;
        for (int index = 0; index < m_state->callCount; ++index) {
            const FakeD2xxCall &call = m_state->calls[index];
            lines.append(QStringLiteral("function %1, handle %2, value %3")
                             .arg(int(call.function))
                             .arg(quintptr(call.handle), 0, 16)
                             .arg(call.value));
        }
        return lines;
    }

    FT_STATUS failNextOpen() override {
        setStatus(FakeD2xxFunction::Open, FT_IO_ERROR);
        return FT_IO_ERROR;
    }

    // The library knows which modules there are and which are open; the fake says so. A
    // null place for the handle the backend refuses before the library.
    void prepareFailingOpen(OpenFailure failure, FT_STATUS status) override {
        if (failure != OpenFailure::ModuleFails && failure != OpenFailure::NowhereToPut)
            setStatus(FakeD2xxFunction::Open, status);
    }

    std::optional<FT_STATUS> arrangeFailingClose() override {
        setStatus(FakeD2xxFunction::Close, FT_IO_ERROR);
        return FT_IO_ERROR;
    }

    void clearFailures() override {
        for (std::uint32_t &status : m_state->status)
            status = FT_OK;
    }

    void preparePins(std::uint8_t levels) override { m_state->pins = levels; }
    // As the fake library lists its first module.
    QString serialNumber() const override { return u"FAKE0001"_s; }
    QString description() const override { return u"Fake D2XX module"_s; }
    // The library tells whether a module is open, and no USB path.
    ModuleInfo infoWhileClosed() const override { return {{}, ModuleAvailability::Free, {}}; }
    ModuleInfo infoWhileOpen() const override { return {{}, ModuleAvailability::Taken, {}}; }

    // What the vendor library answers once its module is pulled out.
    void unplug() override {
        m_state->deviceCount = 0;
        setStatus(FakeD2xxFunction::Open, FT_DEVICE_NOT_FOUND);
        for (FakeD2xxFunction function :
             {FakeD2xxFunction::SetBaudRate, FakeD2xxFunction::SetBitMode, FakeD2xxFunction::Write,
              FakeD2xxFunction::Close, FakeD2xxFunction::GetBitMode})
            setStatus(function, FT_IO_ERROR);
    }

    void dropDriver() override {
        m_callsBeforeDrop = m_state->callCount;
        m_driver.reset();
    }
    bool moduleHeldOpen() const override { return m_state->openHandles > 0; }

    void checkAfterWindowSession() override {
        // The rate the user chose reached the library as such.
        bool rateSet = false;
        for (int index = 0; index < m_state->callCount; ++index) {
            const FakeD2xxCall &call = m_state->calls[index];
            rateSet =
                rateSet || (call.function == FakeD2xxFunction::SetBaudRate && call.value == 19200u);
        }
        QVERIFY(rateSet);
    }

    void checkAfterDriverDropped(bool /*pulledOut*/) override {
        // The destructor made one call, the close, whatever the library answers by now.
        QCOMPARE(m_state->callCount, m_callsBeforeDrop + 1);
        QCOMPARE(m_state->calls[m_state->callCount - 1].function, FakeD2xxFunction::Close);
    }

    void checkAfterFailedOpen(OpenFailure failure) override {
        // Only the opens reached the library.
        const int opens = failure == OpenFailure::NowhereToPut  ? 0
                          : failure == OpenFailure::AlreadyOpen ? 2
                                                                : 1;
        QCOMPARE(m_state->callCount, opens);
    }

private:
    void setStatus(FakeD2xxFunction function, FT_STATUS status) {
        m_state->status[static_cast<int>(function)] = status;
    }

    FakeD2xxState *m_state = nullptr;
    std::unique_ptr<D2xxDriver> m_driver;
    int m_callsBeforeDrop = 0;
};

} // namespace

ContractBackend &contractBackend() {
    static D2xxBackend backend;
    return backend;
}
