// SPDX-License-Identifier: MIT
#include "drivercall.h"

#include <cstdint>

namespace {

// Turns a recorded driver call into one line of trace. formatDriverCall() joins the function's
// name, what went in, the status and what came out. The same field means different things for
// different functions, so the helpers switch on the function to choose which fields to read and
// how to print them.
QString hex(std::uint32_t value, int width = 0) {
    return QStringLiteral("0x%1").arg(value, width, 16, QLatin1Char('0'));
}

// For FT_Open the handle is a result, so outValues() prints it instead.
QString arguments(const DriverCall &call) {
    const QString handle = QStringLiteral("handle=") + formatHandle(call.handle);
    switch (call.function) {
    case DriverFunction::ListDevices:
        return QStringLiteral("arg2=%1, flags=%2").arg(formatHandle(call.arg2), hex(call.value, 8));
    // A value of 0xFFFFFFFF prints as device=-1.
    case DriverFunction::Open:
        // The device number is an int; value holds its bits.
        return QStringLiteral("device=%1").arg(std::int32_t(call.value));
    case DriverFunction::SetBaudRate:
        return QStringLiteral("%1, baud=%2").arg(handle).arg(call.value);
    case DriverFunction::SetBitMode:
        return QStringLiteral("%1, mask=%2, mode=%3")
            .arg(handle, hex(call.value, 2))
            .arg(call.mode);
    // The length is the one requested, printed apart from the bytes because the two fields are
    // independent.
    case DriverFunction::Write:
        return QStringLiteral("%1, data=[%2], length=%3")
            .arg(handle, QString::fromLatin1(call.data.toHex(' ')))
            .arg(call.value);
    case DriverFunction::Close:
        return handle;
    }
    // Reached only by a value outside the enumeration; without a default label, compilers can warn
    // when a new function lacks a case.
    return {};
}

// Each result brings its own leading comma, so that an empty one leaves the line ending at the
// status.
QString outValues(const DriverCall &call) {
    switch (call.function) {
    // countWritten tells a count of 0 that was written from none at all.
    case DriverFunction::ListDevices:
        return call.countWritten ? QStringLiteral(", count=%1").arg(call.count) : QString();
    case DriverFunction::Open:
        return call.status == FT_OK ? QStringLiteral(", handle=") + formatHandle(call.handle)
                                    : QString();
    case DriverFunction::Write:
        return call.countWritten ? QStringLiteral(", written=%1").arg(call.count) : QString();
    case DriverFunction::SetBaudRate:
    case DriverFunction::SetBitMode:
    case DriverFunction::Close:
        break;
    }
    return {};
}

} // namespace

QString driverFunctionName(DriverFunction function) {
    switch (function) {
    case DriverFunction::ListDevices:
        return QStringLiteral("FT_ListDevices");
    case DriverFunction::Open:
        return QStringLiteral("FT_Open");
    case DriverFunction::SetBaudRate:
        return QStringLiteral("FT_SetBaudRate");
    case DriverFunction::SetBitMode:
        return QStringLiteral("FT_SetBitMode");
    case DriverFunction::Write:
        return QStringLiteral("FT_Write");
    case DriverFunction::Close:
        return QStringLiteral("FT_Close");
    }
    return {};
}

QString formatHandle(const void *handle) {
    if (!handle)
        return QStringLiteral("null");
    return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(handle), 0, 16);
}

// Two bytes written in full give "FT_Write(handle=0x1, data=[01 ff], length=2) -> 0, written=2".
QString formatDriverCall(const DriverCall &call) {
    return QStringLiteral("%1(%2) -> %3%4")
        .arg(driverFunctionName(call.function), arguments(call))
        .arg(call.status)
        .arg(outValues(call));
}
