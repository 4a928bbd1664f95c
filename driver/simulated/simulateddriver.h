// SPDX-License-Identifier: MIT
#pragma once

#include "driver/driver.h"
#include "driver/drivercall.h"
#include "driver/livehandles.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// The state of one virtual module as the chip would hold it.
struct VirtualModule {
    static constexpr std::uint32_t PowerOnBaudRate = 9600;

    bool attached = true;
    bool open = false;
    std::uint32_t baudRate = PowerOnBaudRate;
    std::uint8_t bitMode = FT_BITMODE_RESET;
    // Bit n set: line Dn is an output.
    std::uint8_t directionMask = 0;
    // Last byte written in bit-bang mode; drives the output lines.
    std::uint8_t outputLatch = 0;
    // Every byte the module received since it was attached.
    std::uint32_t bytesReceived = 0;

    // Level of each line: outputs follow the latch in bit-bang mode; every other line is held
    // high by the module's pull-ups.
    std::uint8_t lineLevels() const;
};

// What a virtual module tells of itself; kept when it is pulled out and plugged in again.
struct VirtualModuleIdentity {
    QString serialNumber;
    QString description;
    // Empty: the simulated backend knows no USB, unless a test gives its module a path.
    QString usbPath;
};

// A driver with any number of virtual modules and no hardware. It checks arguments and
// handles as a careful real driver would, records every call, and lets tests make calls fail
// or pull a module out.
class SimulatedDriver final : public Driver {
public:
    explicit SimulatedDriver(int moduleCount = 1);

    FT_STATUS FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) override;
    FT_STATUS FT_Open(int deviceNumber, FT_HANDLE *handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override;
    FT_STATUS FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) override;
    FT_STATUS FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                       std::uint32_t *bytesWritten) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;
    FT_STATUS FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) override;
    FT_STATUS moduleInfo(int deviceNumber, ModuleInfo *info) override;
    // The reason given to the fault that made the last call fail, if any.
    DriverProblem lastProblem() const override { return m_lastProblem; }

    int moduleCount() const { return static_cast<int>(m_modules.size()); }
    const VirtualModule &module(int index) const { return m_modules.at(std::size_t(index)); }
    // Module index (counted over all modules, attached or not) has serial number
    // "SIM0000<index + 1>" and the description "ORVANT virtual module" unless a test gives it
    // other texts or a USB path.
    const VirtualModuleIdentity &identity(int index) const {
        return m_identities.at(std::size_t(index));
    }
    void setIdentity(int index, VirtualModuleIdentity identity);

    // Every call since construction or the last clearCalls(), oldest first.
    const std::vector<DriverCall> &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    // Makes calls of one function fail with status, without touching any module: the next one
    // only, or every one until clearFaults(). With a reason, each failing call gives it as
    // lastProblem(), as a real backend does when it knows why.
    enum class Persistence { Once, UntilCleared };
    void injectFault(DriverFunction function, FT_STATUS status,
                     Persistence persistence = Persistence::Once, DriverProblem reason = {});
    void clearFaults() { m_faults.clear(); }

    // Pulling a module out invalidates its open handle; plugging it back in gives a module in
    // its power-on state, which must be opened again.
    void unplug(int index);
    void replug(int index);

    // Called after every call and every unplug or replug, for views of the modules.
    void setObserver(std::function<void()> observer) { m_observer = std::move(observer); }

private:
    struct Fault {
        FT_STATUS status;
        Persistence persistence;
        DriverProblem reason;
    };

    // The status of a fault injected for function, if any; also sets the call's problem.
    std::optional<FT_STATUS> takeFault(DriverFunction function);
    // The module behind an open handle, or the status to fail with.
    VirtualModule *moduleFor(FT_HANDLE handle, FT_STATUS &status);
    // The index of the attached module with this device number, or nothing.
    std::optional<std::size_t> attachedIndex(int deviceNumber) const;
    FT_STATUS finish(DriverCall call);
    void notify();

    std::vector<VirtualModule> m_modules;
    std::vector<VirtualModuleIdentity> m_identities;
    // The index of the module behind each open handle.
    LiveHandles<std::size_t> m_openHandles;
    std::uintptr_t m_nextHandle = 1;
    std::vector<DriverCall> m_calls;
    std::map<DriverFunction, Fault> m_faults;
    DriverProblem m_lastProblem;
    std::function<void()> m_observer;
};
