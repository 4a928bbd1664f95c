// SPDX-License-Identifier: MIT
#pragma once

#include "ftstatus.h"

#include <cstdint>

// Opaque handle of an open module. Pointer-sized, because that is what the vendor library
// hands out on 64-bit systems.
using FT_HANDLE = void *;

// The six calls through which the panel reaches a module. Each backend (simulated, libftdi,
// the vendor library) implements them with the vendor library's argument order and status
// codes; no backend throws.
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
};
