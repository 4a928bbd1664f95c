// SPDX-License-Identifier: MIT
#pragma once

#include "driver.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

enum class DriverFunction { ListDevices, Open, SetBaudRate, SetBitMode, Write, Close };

// One driver call with what went in, what came out and its status. The simulated backend
// records these; the tracing layer prints them.
struct DriverCall {
    DriverFunction function = DriverFunction::ListDevices;
    // The handle passed in, or for FT_Open the handle written out (null if none was).
    FT_HANDLE handle = nullptr;
    // Flags (ListDevices), device number (Open), rate (SetBaudRate), mask (SetBitMode) or the
    // requested length (Write).
    std::uint32_t value = 0;
    // Mode (SetBitMode).
    std::uint8_t mode = 0;
    // Second argument of ListDevices.
    const void *arg2 = nullptr;
    // Bytes handed to FT_Write.
    QByteArray data;
    // Count written back: devices (ListDevices) or bytes (Write), when the call wrote it.
    std::uint32_t count = 0;
    bool countWritten = false;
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
// One line such as "FT_SetBitMode(handle=0x1, mask=0x81, mode=1) -> 0".
QString formatDriverCall(const DriverCall &call);
// A handle or other address as the trace shows it: "0x1", "null".
QString formatHandle(const void *handle);
