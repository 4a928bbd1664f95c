// SPDX-License-Identifier: MIT
#pragma once

#include "driverproblem.h"
#include "ftstatus.h"

#include <QString>

#include <cstdint>

// Whether a module can be opened now, where the backend can tell.
enum class ModuleAvailability {
    // The backend cannot tell without opening it.
    Unknown,
    // Nothing holds it: FT_Open would take it (a module whose serial port no program has open).
    Free,
    // Held by this driver, by another program, or not to be opened by this user; the reason
    // says which where the backend knows it.
    Taken,
};

// What a backend knows of an attached module beside its serial number and description
// (FT_ListDevices with FT_LIST_BY_INDEX): where it sits on the USB and whether it is free.
struct ModuleInfo {
    // The USB bus and port path as Linux names the device ("1-1.2": bus 1, port 1, then port 2
    // of the hub there; sysfs and lsusb -t show it so); empty where the backend does not know.
    QString usbPath;
    ModuleAvailability availability = ModuleAvailability::Unknown;
    // Why the module is taken, as lastProblem() would give it for a refused FT_Open (its kind
    // and what happened, no advice): none when it is free, when it is taken by this driver
    // itself, or when the backend cannot say.
    DriverProblem reason;
    // The chip's channel (its USB interface) that the number stands for: 0 for A, 1 for B;
    // 0 on a chip with one channel and where the backend does not know.
    int channel = 0;
    bool operator==(const ModuleInfo &) const = default;
};

// The calls through which the panel reaches a module. Each backend (simulated, libftdi,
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
// - No call waits much more than a second for a module that has stopped answering.
class Driver {
public:
    Driver() = default;
    Driver(const Driver &) = delete;
    Driver &operator=(const Driver &) = delete;
    virtual ~Driver() = default;

    // With FT_LIST_NUMBER_ONLY, writes the number of attached devices to *(uint32_t *)arg1.
    // With FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER (or | FT_OPEN_BY_DESCRIPTION), arg1 is
    // not a pointer but the device number as FT_Open counts it, cast to one
    // (reinterpret_cast<void *>(std::uintptr_t(n))), and the device's serial number (or
    // description) is written to the char buffer arg2 of FT_LIST_TEXT_SIZE bytes, NUL-
    // terminated and cut to fit; empty where the device gives none. A number beyond the
    // attached devices gives FT_DEVICE_NOT_FOUND, any other flags FT_INVALID_PARAMETER.
    // Channels of a chip with more than one have the chip's texts with their letter added, as
    // the vendor library names them: serial "FT1234A", description "Dual RS232-HS A".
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
    // Writes the levels of D0 to D7 on the module's pins now to *pins (bit n for Dn): an
    // output reads as it is driven, an input as the line outside holds it (1 through the
    // module's pull-ups when nothing does). The vendor library's FT_GetBitMode.
    virtual FT_STATUS FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) = 0;

    // Not a call of the vendor library: where module deviceNumber (counted as FT_Open counts)
    // sits and whether it is free, written to *info; FT_DEVICE_NOT_FOUND beyond the attached
    // modules. Opens nothing and takes nothing from the kernel's serial driver. Where the
    // backend knows neither, it still succeeds with an empty path and Unknown.
    virtual FT_STATUS moduleInfo(int deviceNumber, ModuleInfo *info) = 0;

    // Why the most recent of the calls failed, where that is something the user can act
    // on (its kind and what happened; the program that speaks to the user words it); none
    // after a call that worked or that failed for another reason.
    virtual DriverProblem lastProblem() const = 0;
    // What the user should know about the most recent FT_Open although it worked, in one
    // sentence (an open that went ahead with its check for programs on the module's serial
    // port cut short); empty otherwise. The program that speaks to the user tells it.
    virtual QString openNote() const { return {}; }
};
