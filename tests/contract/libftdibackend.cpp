// SPDX-License-Identifier: MIT
// The driver contract on the libftdi backend, against the FT232R emulated with umockdev (the
// test runs under umockdev-wrapper).

#include "drivercontract.h"

#include "driver/libftdi/libftdidriver.h"
#include "emulatedft232r.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class LibftdiBackend final : public ContractBackend {
public:
    QString name() const override { return u"libftdi"_s; }

    QString unavailableReason() const override { return EmulatedFt232r::skipMessage(); }

    void setUp() override {
        m_unplugged = false;
        ORVANT_PLUG_IN_EMULATED_FT232R(m_device);
        m_driver = makeLibftdiDriver();
    }
    void tearDown() override {
        m_driver.reset();
        m_device.reset();
    }
    Driver &driver() override { return *m_driver; }
    std::unique_ptr<Driver> makeDriver() override { return makeLibftdiDriver(); }

    // The USB transfers, and the requests about the kernel's serial driver.
    QStringList reached() const override {
        return transferLines(m_device->transfers()) + m_device->driverRequests();
    }

    FT_STATUS failNextOpen() override {
        m_device->stallNextRequest(Ft232r::Reset);
        return FT_IO_ERROR;
    }

    // Releasing the interface has no request the emulation could refuse.
    std::optional<FT_STATUS> arrangeFailingClose() override { return std::nullopt; }
    void clearFailures() override {}
    void unplug() override {
        m_device->unplug();
        m_unplugged = true;
    }
    bool zeroesWrittenOnFailure() const override { return true; }

    // As the emulated device's sysfs shows them.
    QString serialNumber() const override { return u"ORV00001"_s; }
    QString description() const override { return u"FT232R USB UART"_s; }
    ModuleInfo infoWhileClosed() const override { return {u"1-1"_s, ModuleAvailability::Free, {}}; }
    ModuleInfo infoWhileOpen() const override { return {u"1-1"_s, ModuleAvailability::Taken, {}}; }

    void checkAfterListing() override {
        // Counting leaves the serial port to the kernel.
        QCOMPARE(m_device->transfers().size(), 0);
        QCOMPARE(m_device->driverEvents(), QStringList());
        QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
    }

    void dropDriver() override { m_driver.reset(); }
    // The kernel drops a claim when its module is pulled out; the emulation keeps it.
    bool moduleHeldOpen() const override { return !m_unplugged && m_device->isClaimed(); }

    void checkAfterWindowSession() override {
        // The open took the serial port from the kernel; the mode, the rate and the outputs
        // are one request each.
        QCOMPARE(m_device->driverEvents(), QStringList{u"detached ftdi_sio"_s});
        const QStringList transfers = transferLines(m_device->transfers());
        QCOMPARE(transfers.mid(transfers.size() - 3),
                 transferLines({control(Ft232r::SetBitMode, 0x0181, 1),
                                control(Ft232r::SetBaudRate, 0x809C, 0),
                                bulkOut(QByteArray("\xff", 1))}));
    }

    void checkAfterWindowClosed() override { QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s); }

    void checkAfterDriverDropped(bool pulledOut) override {
        // The serial port is the kernel's again.
        if (!pulledOut)
            QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
    }

    void checkAfterFailedOpen(OpenFailure failure) override {
        if (failure != OpenFailure::ModuleFails)
            return;
        // libftdi closed the node after claiming it (which detached the serial driver); the
        // driver then asks the kernel to attach its serial driver again. (The emulation does
        // not see the close, so it refuses; a kernel has released the claim by then.)
        QCOMPARE(m_device->driverRequests(),
                 (QStringList{u"disconnect-claim 0"_s, u"connect 0"_s}));
    }

private:
    std::unique_ptr<EmulatedFt232r> m_device;
    std::unique_ptr<LibftdiDriver> makeLibftdiDriver() const {
        return std::make_unique<LibftdiDriver>(m_device->serialPortRoots());
    }

    std::unique_ptr<LibftdiDriver> m_driver;
    bool m_unplugged = false;
};

} // namespace

ContractBackend &contractBackend() {
    static LibftdiBackend backend;
    return backend;
}
