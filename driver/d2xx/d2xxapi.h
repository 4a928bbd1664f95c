// SPDX-License-Identifier: MIT
#pragma once

#include "driver/ftstatus.h"

#include <cstdint>

// The calling convention of the vendor library's exported functions: WINAPI on 32-bit
// Windows, the platform's default everywhere else.
#if defined(_WIN32) && !defined(_WIN64)
#define ORVANT_D2XX_API __stdcall
#else
#define ORVANT_D2XX_API
#endif

// The exports of the vendor library that the programs use, as they are looked up by name: the
// six of the panel's window, FT_GetBitMode that reads the pins, and the device list that
// tells whether a module is open.
namespace d2xx {

using ListDevicesFunction = FT_STATUS(ORVANT_D2XX_API *)(void *arg1, void *arg2,
                                                         std::uint32_t flags);
using OpenFunction = FT_STATUS(ORVANT_D2XX_API *)(int deviceNumber, FT_HANDLE *handle);
using SetBaudRateFunction = FT_STATUS(ORVANT_D2XX_API *)(FT_HANDLE handle, std::uint32_t baudRate);
using SetBitModeFunction = FT_STATUS(ORVANT_D2XX_API *)(FT_HANDLE handle, std::uint8_t mask,
                                                        std::uint8_t mode);
using WriteFunction = FT_STATUS(ORVANT_D2XX_API *)(FT_HANDLE handle, void *buffer,
                                                   std::uint32_t bytesToWrite,
                                                   std::uint32_t *bytesWritten);
using CloseFunction = FT_STATUS(ORVANT_D2XX_API *)(FT_HANDLE handle);
// Writes the levels of the pins (D0 to D7, bit n for Dn) to *pins.
using GetBitModeFunction = FT_STATUS(ORVANT_D2XX_API *)(FT_HANDLE handle, std::uint8_t *pins);
// Makes the library's list of devices afresh and writes how many there are to *devices.
using CreateDeviceInfoListFunction = FT_STATUS(ORVANT_D2XX_API *)(std::uint32_t *devices);
// One device of that list: its flags (DeviceOpened), type, ids, location, serial number
// (a buffer of 16 bytes) and description (64 bytes), and its handle when this process has it
// open.
using GetDeviceInfoDetailFunction = FT_STATUS(ORVANT_D2XX_API *)(
    std::uint32_t index, std::uint32_t *flags, std::uint32_t *type, std::uint32_t *id,
    std::uint32_t *location, void *serialNumber, void *description, FT_HANDLE *handle);
// The flag of a device that a process has open.
inline constexpr std::uint32_t DeviceOpened = 0x1;

} // namespace d2xx
