// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Opaque handle of an open module. Pointer-sized, because that is what the vendor library
// hands out on 64-bit systems.
using FT_HANDLE = void *;

// Result of every driver call: 0 is success, anything else a failure. The values follow the
// numbering that the FTDI D2XX library uses, so a status reads the same whichever backend
// produced it.
using FT_STATUS = std::uint32_t;

enum FtStatusCode : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_NOT_SUPPORTED = 17,
    FT_OTHER_ERROR = 18,
};

// Flag for FT_ListDevices: count the attached devices only.
inline constexpr std::uint32_t FT_LIST_NUMBER_ONLY = 0x80000000u;

// Modes for FT_SetBitMode.
inline constexpr std::uint8_t FT_BITMODE_RESET = 0x00;
inline constexpr std::uint8_t FT_BITMODE_ASYNC_BITBANG = 0x01;
