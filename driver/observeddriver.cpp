// SPDX-License-Identifier: MIT
#include "observeddriver.h"

#include <algorithm>

// Wraps each driver call in a DriverCall record: the inputs go in first, the inner driver runs
// between two clock readings, and the outputs are added before report() hands the record to the
// observers. Outputs are read only after FT_OK and through pointers that are not null. Observers
// are kept as plain pointers, not owned, and run on the caller's thread before the call returns.
void ObservedDriver::addObserver(DriverObserver &observer) {
    m_observers.push_back(&observer);
}

void ObservedDriver::removeObserver(DriverObserver &observer) {
    // Drops every entry for this observer, and does nothing if it was not added.
    std::erase(m_observers, &observer);
}

FT_STATUS ObservedDriver::FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) {
    DriverCall call = DriverCall::of(DriverFunction::ListDevices, nullptr, flags);
    call.arg2 = arg2;
    // By index, arg1 carries a device number in the pointer itself, so it is recorded as a value
    // and not followed.
    if (flags & FT_LIST_BY_INDEX)
        call.arg1 = arg1;
    const Clock::time_point started = Clock::now();
    call.status = inner().FT_ListDevices(arg1, arg2, flags);
    // countWritten tells a count of 0 that the driver wrote from no count at all.
    if (call.status == FT_OK && flags == FT_LIST_NUMBER_ONLY && arg1) {
        call.count = *static_cast<const std::uint32_t *>(arg1);
        call.countWritten = true;
    } else if (call.status == FT_OK && (flags & FT_LIST_BY_INDEX) && arg2) {
        const char *text = static_cast<const char *>(arg2);
        // The length is bounded by the buffer's size, so the read stays inside it even without a
        // NUL.
        call.text = QString::fromUtf8(text, qsizetype(qstrnlen(text, FT_LIST_TEXT_SIZE)));
    }
    return report(call, started);
}

FT_STATUS ObservedDriver::FT_Open(int deviceNumber, FT_HANDLE *handle) {
    DriverCall call = DriverCall::of(DriverFunction::Open, nullptr, std::uint32_t(deviceNumber));
    const Clock::time_point started = Clock::now();
    call.status = inner().FT_Open(deviceNumber, handle);
    // The handle exists only after a successful open; until then the record keeps the null it
    // began with.
    if (call.status == FT_OK && handle)
        call.handle = *handle;
    return report(call, started);
}

FT_STATUS ObservedDriver::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    DriverCall call = DriverCall::of(DriverFunction::SetBaudRate, handle, baudRate);
    const Clock::time_point started = Clock::now();
    call.status = inner().FT_SetBaudRate(handle, baudRate);
    return report(call, started);
}

FT_STATUS ObservedDriver::FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
    DriverCall call = DriverCall::of(DriverFunction::SetBitMode, handle, mask, mode);
    const Clock::time_point started = Clock::now();
    call.status = inner().FT_SetBitMode(handle, mask, mode);
    return report(call, started);
}

FT_STATUS ObservedDriver::FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                                   std::uint32_t *bytesWritten) {
    DriverCall call = DriverCall::of(DriverFunction::Write, handle, bytesToWrite);
    // A deep copy taken before the call, so observers see the bytes as they went in, and before
    // the clock starts, so copying does not count as driver time.
    if (buffer)
        call.data = QByteArray(static_cast<const char *>(buffer), qsizetype(bytesToWrite));
    const Clock::time_point started = Clock::now();
    call.status = inner().FT_Write(handle, buffer, bytesToWrite, bytesWritten);
    if (call.status == FT_OK && bytesWritten) {
        call.count = *bytesWritten;
        call.countWritten = true;
    }
    return report(call, started);
}

FT_STATUS ObservedDriver::FT_Close(FT_HANDLE handle) {
    DriverCall call = DriverCall::of(DriverFunction::Close, handle);
    const Clock::time_point started = Clock::now();
    call.status = inner().FT_Close(handle);
    return report(call, started);
}

FT_STATUS ObservedDriver::FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) {
    DriverCall call = DriverCall::of(DriverFunction::GetBitMode, handle);
    const Clock::time_point started = Clock::now();
    call.status = inner().FT_GetBitMode(handle, pins);
    if (call.status == FT_OK && pins) {
        // The pin levels travel in count, one bit per pin.
        call.count = *pins;
        call.countWritten = true;
    }
    return report(call, started);
}

FT_STATUS ObservedDriver::moduleInfo(int deviceNumber, ModuleInfo *info) {
    DriverCall call =
        DriverCall::of(DriverFunction::ModuleInfo, nullptr, std::uint32_t(deviceNumber));
    const Clock::time_point started = Clock::now();
    call.status = inner().moduleInfo(deviceNumber, info);
    if (call.status == FT_OK && info)
        call.text = formatModuleInfo(*info);
    return report(call, started);
}

// The time is taken once, before the loop, so each observer gets the same figure and none pays for
// another's work. called() must not add or remove observers, since that would change the vector
// being walked. Returning the recorded status lets each override end with this call.
FT_STATUS ObservedDriver::report(const DriverCall &call, Clock::time_point started) {
    const auto took = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - started);
    for (DriverObserver *observer : m_observers)
        observer->called(call, took);
    return call.status;
}
