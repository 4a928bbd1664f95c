// SPDX-License-Identifier: MIT
#pragma once

#include "driver/drivercall.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// What a careful driver answers, worked out from the modules, the handles handed out and the
// faults asked for: the record each of the panel's calls must leave. Written apart from the
// simulated backend so that the two can be held against each other.
class DriverModel {
public:
    explicit DriverModel(int moduleCount);

    DriverCall listDevices();
    // The record of FT_Open(0, ...); a success also hands out the next handle.
    DriverCall open();
    DriverCall setBaudRate(FT_HANDLE handle, std::uint32_t rate);
    DriverCall setBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode);
    DriverCall write(FT_HANDLE handle, std::uint8_t byte);
    DriverCall close(FT_HANDLE handle);

    void injectFault(DriverFunction function, FT_STATUS status, bool persistent);
    void clearFaults() { m_faults.clear(); }
    void unplug(int module);
    void replug(int module);

private:
    struct Module {
        bool attached = true;
        bool open = false;
    };
    struct Fault {
        FT_STATUS status = FT_OK;
        bool persistent = false;
    };

    std::optional<FT_STATUS> takeFault(DriverFunction function);
    // FT_OK when handle belongs to an attached module.
    FT_STATUS handleStatus(FT_HANDLE handle) const;

    std::vector<Module> m_modules;
    std::map<std::uintptr_t, int> m_handles;
    std::uintptr_t m_nextHandle = 1;
    std::map<DriverFunction, Fault> m_faults;
};
