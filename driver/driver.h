// SPDX-License-Identifier: MIT
#pragma once

#include "driverproblem.h"
#include "ftstatus.h"

#include <cstdint>

// The six calls through which the panel reaches a module. Each backend (simulated, libftdi,
// the vendor library) implements them with the vendor library's argument order and status
// codes, and keeps to the same rules:
//
// - Only live handles reach the device: a handle that this driver's FT_Open gave out and that
//   was not closed since. Any other value (null, never given out, closed) is refused with a
//   status before anything looks behind it; a closed handle is never used again, not even by
//   a second FT_Close.
// - A failed FT_Open leaves *handle as it was.
// - Destroying the driver closes what is still open, so that the module is released.
// - No call throws; every failure is a status, and where the backend knows a reason the user
//   can act on, lastProblem() gives it.
class Driver {
public:
    Driver() = default;
    Driver(const Driver &) = delete;
    Driver &operator=(const Driver &) = delete;
    virtual ~Driver() = default;

    // With FT_LIST_NUMBER_ONLY, writes the number of attached devices to *(uint32_t *)arg1.
    virtual FT_STATUS FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) = 0;
    // Opens device number deviceNumber; on success writes its handle to *handle, on failure
    // leaves *handle as it was.
    virtual FT_STATUS FT_Open(int deviceNumber, FT_HANDLE *handle) = 0;
    virtual FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) = 0;
    // mask: bit n set makes line Dn an output. mode: FT_BITMODE_*.
    virtual FT_STATUS FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) = 0;
    virtual FT_STATUS FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                               std::uint32_t *bytesWritten) = 0;
    virtual FT_STATUS FT_Close(FT_HANDLE handle) = 0;

    // Why the most recent of the six calls failed, where that is something the user can act
    // on (its kind and what happened; the program that speaks to the user words it); none
    // after a call that worked or that failed for another reason.
    virtual DriverProblem lastProblem() const = 0;
    // What the user should know about the most recent FT_Open although it worked, in one
    // sentence (an open that went ahead with its check for programs on the module's serial
    // port cut short); empty otherwise. The program that speaks to the user tells it.
    virtual QString openNote() const { return {}; }
};
