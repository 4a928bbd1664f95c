// SPDX-License-Identifier: MIT
// The fake vendor library. Its handles are heap blocks that FT_Close frees, as the vendor's
// are, so a call on a closed handle that got through would touch freed memory.

#include "fakeftd2xx.h"

#include "driver/d2xxapi.h"

#include <algorithm>
#include <cstring>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

FakeD2xxState state;

struct FakeDevice {
    std::uint32_t magic = 0x0403f7d1;
};

FakeD2xxCall &record(FakeD2xxFunction function) {
    static FakeD2xxCall overflow;
    if (state.callCount >= FakeD2xxState::MaximumCalls)
        return overflow;
    FakeD2xxCall &call = state.calls[state.callCount++];
    call = FakeD2xxCall{};
    call.function = function;
    return call;
}

std::uint32_t statusOf(FakeD2xxFunction function) {
    return state.status[static_cast<int>(function)];
}

} // namespace

FAKE_EXPORT FakeD2xxState *fake_state() {
    return &state;
}

FAKE_EXPORT FT_STATUS ORVANT_D2XX_API FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) {
    FakeD2xxCall &call = record(FakeD2xxFunction::ListDevices);
    call.arg1 = arg1;
    call.arg2 = arg2;
    call.value = flags;
    if (const std::uint32_t status = statusOf(call.function))
        return status;
    *static_cast<std::uint32_t *>(arg1) = state.deviceCount;
    return 0;
}

FAKE_EXPORT FT_STATUS ORVANT_D2XX_API FT_Open(int deviceNumber, FT_HANDLE *handle) {
    FakeD2xxCall &call = record(FakeD2xxFunction::Open);
    call.value = std::uint32_t(deviceNumber);
    if (const std::uint32_t status = statusOf(call.function)) {
        // Some library versions scribble on the out-value when they fail.
        *handle = reinterpret_cast<FT_HANDLE>(std::uintptr_t(0xdead));
        return status;
    }
    *handle = new FakeDevice;
    call.handle = *handle;
    ++state.openHandles;
    return 0;
}

FAKE_EXPORT FT_STATUS ORVANT_D2XX_API FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    FakeD2xxCall &call = record(FakeD2xxFunction::SetBaudRate);
    call.handle = handle;
    call.value = baudRate;
    return statusOf(call.function);
}

FAKE_EXPORT FT_STATUS ORVANT_D2XX_API FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask,
                                                    std::uint8_t mode) {
    FakeD2xxCall &call = record(FakeD2xxFunction::SetBitMode);
    call.handle = handle;
    call.mask = mask;
    call.mode = mode;
    return statusOf(call.function);
}

#ifndef FAKE_D2XX_WITHOUT_WRITE
FAKE_EXPORT FT_STATUS ORVANT_D2XX_API FT_Write(FT_HANDLE handle, void *buffer,
                                               std::uint32_t bytesToWrite,
                                               std::uint32_t *bytesWritten) {
    FakeD2xxCall &call = record(FakeD2xxFunction::Write);
    call.handle = handle;
    call.arg1 = buffer;
    call.value = bytesToWrite;
    std::memcpy(call.bytes, buffer, std::min<std::size_t>(bytesToWrite, sizeof call.bytes));
    if (const std::uint32_t status = statusOf(call.function))
        return status;
    *bytesWritten = bytesToWrite;
    return 0;
}
#endif

FAKE_EXPORT FT_STATUS ORVANT_D2XX_API FT_Close(FT_HANDLE handle) {
    FakeD2xxCall &call = record(FakeD2xxFunction::Close);
    call.handle = handle;
    // The vendor library frees the handle whatever it reports.
    delete static_cast<FakeDevice *>(handle);
    --state.openHandles;
    return statusOf(call.function);
}
