// SPDX-License-Identifier: MIT
#pragma once

#include "drivercall.h"
#include "passthroughdriver.h"

#include <chrono>
#include <vector>

// What wants to know of each call that passes an ObservedDriver: the trace, the lines that tell
// the user why a call failed.
class DriverObserver {
public:
    DriverObserver() = default;
    DriverObserver(const DriverObserver &) = delete;
    DriverObserver &operator=(const DriverObserver &) = delete;
    virtual ~DriverObserver() = default;

    // After each call, before it returns to its caller: what went in and came out and its
    // status, and how long the driver beneath took. The driver's lastProblem() and openNote()
    // are still that call's; an observer makes no call of its own on the driver.
    virtual void called(const DriverCall &call, std::chrono::nanoseconds took) = 0;
};

// The layer around a backend that makeDriver() puts there: passes every call on and hands it,
// once, to each of its observers in the order they were added.
class ObservedDriver final : public PassThroughDriver {
public:
    using PassThroughDriver::PassThroughDriver;

    // The observer must stay until it is removed or this driver goes.
    void addObserver(DriverObserver &observer);
    void removeObserver(DriverObserver &observer);

    FT_STATUS FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) override;
    FT_STATUS FT_Open(int deviceNumber, FT_HANDLE *handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override;
    FT_STATUS FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) override;
    FT_STATUS FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                       std::uint32_t *bytesWritten) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;
    FT_STATUS FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) override;
    FT_STATUS moduleInfo(int deviceNumber, ModuleInfo *info) override;

private:
    using Clock = std::chrono::steady_clock;

    FT_STATUS report(const DriverCall &call, Clock::time_point started);

    std::vector<DriverObserver *> m_observers;
};
