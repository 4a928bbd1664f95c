// SPDX-License-Identifier: MIT
// The driver contract on the simulated backend, with one virtual module.

#include "drivercontract.h"

#include "driver/simulated/simulateddriver.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class SimulatedBackend final : public ContractBackend {
public:
    QString name() const override { return u"simulated"_s; }

    void setUp() override { m_driver = std::make_unique<SimulatedDriver>(1); }
    void tearDown() override { m_driver.reset(); }
    Driver &driver() override { return *m_driver; }
    std::unique_ptr<Driver> makeDriver() override { return std::make_unique<SimulatedDriver>(1); }

    // The module's state: what a call that reached it changes.
    QStringList reached() const override {
        const VirtualModule &module = m_driver->module(0);
        return {QStringLiteral("attached %1, open %2, %3 baud, mode %4, mask %5, latch %6, "
                               "%7 bytes received")
                    .arg(module.attached)
                    .arg(module.open)
                    .arg(module.baudRate)
                    .arg(module.bitMode)
                    .arg(module.directionMask)
                    .arg(module.outputLatch)
                    .arg(module.bytesReceived)};
    }

    FT_STATUS failNextOpen() override {
        m_driver->injectFault(DriverFunction::Open, FT_IO_ERROR);
        return FT_IO_ERROR;
    }

    // A close failure injected here stands for a close that did not happen: the module
    // stays open and its handle live (the window's tests show it so), unlike a library
    // that frees the handle whatever its close reports.
    std::optional<FT_STATUS> arrangeFailingClose() override { return std::nullopt; }

    void clearFailures() override { m_driver->clearFaults(); }
    void unplug() override { m_driver->unplug(0); }

    QString serialNumber() const override { return u"SIM00001"_s; }
    QString description() const override { return u"ORVANT virtual module"_s; }
    ModuleInfo infoWhileClosed() const override { return {{}, ModuleAvailability::Free, {}}; }
    ModuleInfo infoWhileOpen() const override { return {{}, ModuleAvailability::Taken, {}}; }

    void dropDriver() override { m_driver.reset(); }
    bool moduleHeldOpen() const override { return m_driver && m_driver->module(0).open; }

    void checkAfterFailedOpen(OpenFailure failure) override {
        QCOMPARE(m_driver->module(0).open, failure == OpenFailure::AlreadyOpen);
    }

private:
    std::unique_ptr<SimulatedDriver> m_driver;
};

} // namespace

ContractBackend &contractBackend() {
    static SimulatedBackend backend;
    return backend;
}
