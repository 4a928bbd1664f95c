// SPDX-License-Identifier: MIT
#pragma once

#include "driver.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

enum class DriverFunction {
    ListDevices,
    Open,
    SetBaudRate,
    SetBitMode,
    Write,
    Close,
    GetBitMode,
    ModuleInfo,
};

// One driver call with what went in, what came out and its status. The simulated backend
// records these; ObservedDriver hands them to its observers, and the trace prints them.
struct DriverCall {
    DriverFunction function = DriverFunction::ListDevices;
    // The handle passed in, or for FT_Open the handle written out (null if none was).
    FT_HANDLE handle = nullptr;
    // Flags (ListDevices), device number (Open, ModuleInfo), rate (SetBaudRate), mask
    // (SetBitMode) or the requested length (Write).
    std::uint32_t value = 0;
    // Mode (SetBitMode).
    std::uint8_t mode = 0;
    // First argument of ListDevices when it lists by index: the device number it names.
    const void *arg1 = nullptr;
    // Second argument of ListDevices.
    const void *arg2 = nullptr;
    // Bytes handed to FT_Write.
    QByteArray data;
    // Count written back: devices (ListDevices), bytes (Write) or the pins' levels
    // (GetBitMode), when the call wrote it.
    std::uint32_t count = 0;
    bool countWritten = false;
    // Text written back: a serial number or description (ListDevices by index), or what
    // ModuleInfo found ("usb=1-1.2, free"); empty when the call wrote none.
    QString text;
    FT_STATUS status = FT_OK;

    static DriverCall of(DriverFunction function, FT_HANDLE handle = nullptr,
                         std::uint32_t value = 0, std::uint8_t mode = 0) {
        DriverCall call;
        call.function = function;
        call.handle = handle;
        call.value = value;
        call.mode = mode;
        return call;
    }

    bool operator==(const DriverCall &) const = default;
};

// The name of the call as the vendor library spells it: "FT_SetBitMode".
QString driverFunctionName(DriverFunction function);
// One line such as "FT_SetBitMode(handle=0x1, mask=0x81, mode=1) -> 0 FT_OK": the status's
// number, then its name where it has one.
QString formatDriverCall(const DriverCall &call);
// A status as the trace shows it: "2 FT_DEVICE_NOT_FOUND", "42" for one without a name.
QString formatStatus(FT_STATUS status);
// What ModuleInfo found as the trace shows it: "usb=1-1.2, free", "usb=?, taken (...)".
QString formatModuleInfo(const ModuleInfo &info);
// A handle or other address as the trace shows it: "0x1", "null".
QString formatHandle(const void *handle);
