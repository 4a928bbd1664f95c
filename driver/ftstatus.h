// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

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
    FT_DEVICE_NOT_OPENED_FOR_ERASE = 8,
    FT_DEVICE_NOT_OPENED_FOR_WRITE = 9,
    FT_FAILED_TO_WRITE_DEVICE = 10,
    FT_EEPROM_READ_FAILED = 11,
    FT_EEPROM_WRITE_FAILED = 12,
    FT_EEPROM_ERASE_FAILED = 13,
    FT_EEPROM_NOT_PRESENT = 14,
    FT_EEPROM_NOT_PROGRAMMED = 15,
    FT_INVALID_ARGS = 16,
    FT_NOT_SUPPORTED = 17,
    FT_OTHER_ERROR = 18,
    FT_DEVICE_LIST_NOT_READY = 19,
};

// The name of a status as the vendor library spells it ("FT_DEVICE_NOT_FOUND"), null for a
// number it does not define.
constexpr const char *ftStatusName(FT_STATUS status) {
    constexpr const char *Names[] = {
        "FT_OK",
        "FT_INVALID_HANDLE",
        "FT_DEVICE_NOT_FOUND",
        "FT_DEVICE_NOT_OPENED",
        "FT_IO_ERROR",
        "FT_INSUFFICIENT_RESOURCES",
        "FT_INVALID_PARAMETER",
        "FT_INVALID_BAUD_RATE",
        "FT_DEVICE_NOT_OPENED_FOR_ERASE",
        "FT_DEVICE_NOT_OPENED_FOR_WRITE",
        "FT_FAILED_TO_WRITE_DEVICE",
        "FT_EEPROM_READ_FAILED",
        "FT_EEPROM_WRITE_FAILED",
        "FT_EEPROM_ERASE_FAILED",
        "FT_EEPROM_NOT_PRESENT",
        "FT_EEPROM_NOT_PROGRAMMED",
        "FT_INVALID_ARGS",
        "FT_NOT_SUPPORTED",
        "FT_OTHER_ERROR",
        "FT_DEVICE_LIST_NOT_READY",
    };
    return status < std::size(Names) ? Names[status] : nullptr;
}

// Flags for FT_ListDevices. FT_LIST_NUMBER_ONLY counts the attached devices.
// FT_LIST_BY_INDEX with FT_OPEN_BY_SERIAL_NUMBER or FT_OPEN_BY_DESCRIPTION gives one text of
// the device whose number (as FT_Open counts) is the value of arg1.
inline constexpr std::uint32_t FT_LIST_NUMBER_ONLY = 0x80000000u;
inline constexpr std::uint32_t FT_LIST_BY_INDEX = 0x40000000u;
inline constexpr std::uint32_t FT_OPEN_BY_SERIAL_NUMBER = 0x00000001u;
inline constexpr std::uint32_t FT_OPEN_BY_DESCRIPTION = 0x00000002u;
// The size of the buffer that FT_LIST_BY_INDEX writes its text to, the closing NUL included,
// as the vendor library's callers give it; a longer text is cut to fit.
inline constexpr std::size_t FT_LIST_TEXT_SIZE = 64;

// Modes for FT_SetBitMode.
inline constexpr std::uint8_t FT_BITMODE_RESET = 0x00;
inline constexpr std::uint8_t FT_BITMODE_ASYNC_BITBANG = 0x01;
