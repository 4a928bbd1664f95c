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
// six of the panel's window, and FT_GetBitMode that reads the pins.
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

} // namespace d2xx
