// SPDX-License-Identifier: MIT
#include "tracingdriver.h"

#include "diagnosticline.h"

// Wraps a driver so that each call runs on it first and is then described in one line. Every
// method fills a DriverCall with the arguments, forwards them unchanged, adds the out-values the
// inner driver wrote, and hands the record to report(), which formats it for the sink and returns
// the inner status. Out-values are read only after FT_OK and through non-null pointers, as a
// failed call may have left them unset. An empty sink is replaced by writeDiagnosticLine, so
// report() can call it unchecked. The inner driver is held by reference and must outlive this one.
TracingDriver::TracingDriver(Driver &inner, Sink sink)
    : m_inner(inner)
    , m_sink(sink ? std::move(sink) : Sink(writeDiagnosticLine)) {}

FT_STATUS TracingDriver::FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) {
    DriverCall call = DriverCall::of(DriverFunction::ListDevices, nullptr, flags);
    call.arg2 = arg2;
    // Here arg1 is the device number going in; for a count it is an out-pointer, whose value is
    // read after the call instead.
    if (flags & FT_LIST_BY_INDEX)
        call.arg1 = arg1;
    call.status = m_inner.FT_ListDevices(arg1, arg2, flags);
    if (call.status == FT_OK && flags == FT_LIST_NUMBER_ONLY && arg1) {
        call.count = *static_cast<const std::uint32_t *>(arg1);
        call.countWritten = true;
    } else if (call.status == FT_OK && (flags & FT_LIST_BY_INDEX) && arg2) {
        const char *text = static_cast<const char *>(arg2);
        // The length is bounded, so text that fills the buffer without a terminator is not read
        // past FT_LIST_TEXT_SIZE.
        call.text = QString::fromUtf8(text, qsizetype(qstrnlen(text, FT_LIST_TEXT_SIZE)));
    }
    return report(call);
}

FT_STATUS TracingDriver::FT_Open(int deviceNumber, FT_HANDLE *handle) {
    DriverCall call = DriverCall::of(DriverFunction::Open, nullptr, std::uint32_t(deviceNumber));
    call.status = m_inner.FT_Open(deviceNumber, handle);
    if (call.status == FT_OK && handle)
        call.handle = *handle;
    return report(call);
}

FT_STATUS TracingDriver::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    DriverCall call = DriverCall::of(DriverFunction::SetBaudRate, handle, baudRate);
    call.status = m_inner.FT_SetBaudRate(handle, baudRate);
    return report(call);
}

FT_STATUS TracingDriver::FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
    DriverCall call = DriverCall::of(DriverFunction::SetBitMode, handle, mask, mode);
    call.status = m_inner.FT_SetBitMode(handle, mask, mode);
    return report(call);
}

FT_STATUS TracingDriver::FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                                  std::uint32_t *bytesWritten) {
    DriverCall call = DriverCall::of(DriverFunction::Write, handle, bytesToWrite);
    if (buffer)
        call.data = QByteArray(static_cast<const char *>(buffer), qsizetype(bytesToWrite));
    call.status = m_inner.FT_Write(handle, buffer, bytesToWrite, bytesWritten);
    // The count is the inner driver's own, which may be less than bytesToWrite.
    if (call.status == FT_OK && bytesWritten) {
        call.count = *bytesWritten;
        call.countWritten = true;
    }
    return report(call);
}

FT_STATUS TracingDriver::FT_Close(FT_HANDLE handle) {
    DriverCall call = DriverCall::of(DriverFunction::Close, handle);
    call.status = m_inner.FT_Close(handle);
    return report(call);
}

FT_STATUS TracingDriver::FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) {
    DriverCall call = DriverCall::of(DriverFunction::GetBitMode, handle);
    call.status = m_inner.FT_GetBitMode(handle, pins);
    if (call.status == FT_OK && pins) {
        // The count field carries the pin levels here, one bit for each line.
        call.count = *pins;
        call.countWritten = true;
    }
    return report(call);
}

FT_STATUS TracingDriver::moduleInfo(int deviceNumber, ModuleInfo *info) {
    DriverCall call =
        DriverCall::of(DriverFunction::ModuleInfo, nullptr, std::uint32_t(deviceNumber));
    call.status = m_inner.moduleInfo(deviceNumber, info);
    if (call.status == FT_OK && info)
        call.text = formatModuleInfo(*info);
    return report(call);
}

FT_STATUS TracingDriver::report(const DriverCall &call) {
    m_sink(formatDriverCall(call));
    return call.status;
}
