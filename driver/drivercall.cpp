// SPDX-License-Identifier: MIT
#include "drivercall.h"

#include <cstdint>

namespace {

// Turns a recorded driver call into one line of trace text. formatDriverCall joins the function's
// name, its arguments, its status and what it wrote back. The arguments and the written values
// each come from a switch on call.function, because the same DriverCall field means something
// different for each function. No state is kept, and the handle and the other pointers are printed
// as numbers, not followed.
QString hex(std::uint32_t value, int width = 0) {
    // width counts the digits after "0x" and is a minimum: hex(1, 2) gives "0x01", while
    // hex(0x181, 2) keeps all three digits.
    return QStringLiteral("0x%1").arg(value, width, 16, QLatin1Char('0'));
}

QString arguments(const DriverCall &call) {
    const QString handle = QStringLiteral("handle=") + formatHandle(call.handle);
    switch (call.function) {
    case DriverFunction::ListDevices:
        // The flag decides which argument is shown. By index, arg1 is no address but the device
        // number itself, so its bits are read as an integer: arg1 2 with flags 0x40000001 gives
        // "index=2, flags=0x40000001".
        if (call.value & FT_LIST_BY_INDEX)
            return QStringLiteral("index=%1, flags=%2")
                .arg(reinterpret_cast<quintptr>(call.arg1))
                .arg(hex(call.value, 8));
        return QStringLiteral("arg2=%1, flags=%2").arg(formatHandle(call.arg2), hex(call.value, 8));
    case DriverFunction::Open:
        // The device number is an int; value holds its bits.
        return QStringLiteral("device=%1").arg(std::int32_t(call.value));
    case DriverFunction::SetBaudRate:
        return QStringLiteral("%1, baud=%2").arg(handle).arg(call.value);
    case DriverFunction::SetBitMode:
        return QStringLiteral("%1, mask=%2, mode=%3")
            .arg(handle, hex(call.value, 2))
            .arg(call.mode);
    case DriverFunction::Write:
        // The length comes from value, the length asked for, and not from the size of data, so the
        // trace shows both when they differ.
        return QStringLiteral("%1, data=[%2], length=%3")
            .arg(handle, QString::fromLatin1(call.data.toHex(' ')))
            .arg(call.value);
    case DriverFunction::Close:
    case DriverFunction::GetBitMode:
        return handle;
    case DriverFunction::ModuleInfo:
        return QStringLiteral("device=%1").arg(std::int32_t(call.value));
    }
    // Reached only with a value outside the enum. Without a default label, compilers that check
    // switches over enums can report a function added later.
    return {};
}

// A text written back, quoted, with quotes and backslashes in it escaped.
QString quoted(QString text) {
    // Backslashes go first: done after the quotes, this step would double the backslashes that
    // escape them.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Each non-empty result begins with ", " because formatDriverCall puts it straight after the
// status. An empty one leaves the line ending at the status.
QString outValues(const DriverCall &call) {
    switch (call.function) {
    case DriverFunction::ListDevices:
        if (call.value & FT_LIST_BY_INDEX)
            return call.status == FT_OK ? QStringLiteral(", text=") + quoted(call.text) : QString();
        // Counts depend on countWritten and not on the status, so a failed call that still wrote
        // its count shows it. Texts and handles depend on FT_OK instead.
        return call.countWritten ? QStringLiteral(", count=%1").arg(call.count) : QString();
    case DriverFunction::Open:
        return call.status == FT_OK ? QStringLiteral(", handle=") + formatHandle(call.handle)
                                    : QString();
    case DriverFunction::Write:
        return call.countWritten ? QStringLiteral(", written=%1").arg(call.count) : QString();
    case DriverFunction::GetBitMode:
        // The pin levels travel in count: 0x81 there gives ", pins=0x81".
        return call.countWritten ? QStringLiteral(", pins=") + hex(call.count, 2) : QString();
    case DriverFunction::ModuleInfo:
        // This text is already in the trace's form, so it goes in without quotes.
        return call.status == FT_OK ? QStringLiteral(", ") + call.text : QString();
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
    case DriverFunction::GetBitMode:
        return QStringLiteral("FT_GetBitMode");
    case DriverFunction::ModuleInfo:
        return QStringLiteral("moduleInfo");
    }
    return {};
}

QString formatStatus(FT_STATUS status) {
    const char *name = ftStatusName(status);
    return name ? QStringLiteral("%1 %2").arg(status).arg(QLatin1String(name))
                : QString::number(status);
}

QString formatModuleInfo(const ModuleInfo &info) {
    // The channel is named only from 1 upwards, so channel 1 adds " channel B" and channel 0
    // leaves just the USB path.
    QString text = QStringLiteral("usb=") +
                   (info.usbPath.isEmpty() ? QStringLiteral("?") : info.usbPath) +
                   (info.channel > 0 ? QStringLiteral(" channel %1").arg(QChar(u'A' + info.channel))
                                     : QString()) +
                   QStringLiteral(", ");
    switch (info.availability) {
    case ModuleAvailability::Unknown:
        return text + QStringLiteral("availability unknown");
    case ModuleAvailability::Free:
        return text + QStringLiteral("free");
    case ModuleAvailability::Taken:
        return text + QStringLiteral("taken") +
               (info.reason.isNone() ? QString() : QStringLiteral(" (%1)").arg(info.reason.text));
    }
    return text;
}

QString formatHandle(const void *handle) {
    if (!handle)
        return QStringLiteral("null");
    return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(handle), 0, 16);
}

QString formatDriverCall(const DriverCall &call) {
    // One arg() call with all four texts fills the markers in a single pass. Chained calls would
    // also replace a "%1" that happens to stand in a text the device returned.
    return QStringLiteral("%1(%2) -> %3%4")
        .arg(driverFunctionName(call.function), arguments(call), formatStatus(call.status),
             outValues(call));
}
