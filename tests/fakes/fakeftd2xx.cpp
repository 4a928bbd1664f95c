// SPDX-License-Identifier: MIT
// The fake vendor library. Its handles are heap blocks that FT_Close frees, as the vendor's
// are, so a call on a closed handle that got through would touch freed memory.
//
// When the environment names a file in FAKE_D2XX_RECORD, each call is also appended to it as
// one line, for tests that start the panel as a program and cannot read this library's state.

#include "fakeftd2xx.h"

#include "driver/d2xx/d2xxapi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// The handles given out, in order: the record names a handle by its place here (1 for the
// first), so that the lines do not depend on addresses. A handle is only compared, never
// read, as it may have been closed; an address used again is the latest handle's.
void *givenHandles[FakeD2xxState::MaximumCalls] = {};
int givenHandleCount = 0;

// The handle open on each device (by its number), null where none is.
constexpr std::uint32_t TrackedDevices = 8;
void *openOn[TrackedDevices] = {};

int handleNumber(void *handle) {
    for (int index = givenHandleCount - 1; index >= 0; --index) {
        if (givenHandles[index] == handle)
            return index + 1;
    }
    return 0;
}

// Appends the call, and what it returned, to the record file if there is one.
std::uint32_t recorded(const FakeD2xxCall &call, std::uint32_t status) {
    const char *path = std::getenv("FAKE_D2XX_RECORD");
    if (!path || !*path)
        return status;
    std::FILE *file = std::fopen(path, "ab");
    if (!file)
        return status;
    const int handle = handleNumber(call.handle);
    switch (call.function) {
    case FakeD2xxFunction::ListDevices:
        std::fprintf(file, "FT_ListDevices flags=0x%08x", unsigned(call.value));
        if (call.value & FT_LIST_BY_INDEX)
            std::fprintf(file, " index=%u", unsigned(reinterpret_cast<std::uintptr_t>(call.arg1)));
        break;
    case FakeD2xxFunction::Open:
        std::fprintf(file, "FT_Open device=%u handle=%d", unsigned(call.value), handle);
        break;
    case FakeD2xxFunction::SetBaudRate:
        std::fprintf(file, "FT_SetBaudRate handle=%d rate=%u", handle, unsigned(call.value));
        break;
    case FakeD2xxFunction::SetBitMode:
        std::fprintf(file, "FT_SetBitMode handle=%d mask=0x%02x mode=0x%02x", handle,
                     unsigned(call.mask), unsigned(call.mode));
        break;
    case FakeD2xxFunction::Write:
        std::fprintf(file, "FT_Write handle=%d bytes=", handle);
        for (std::uint32_t index = 0; index < std::min<std::uint32_t>(call.value, 8); ++index)
            std::fprintf(file, "%02x", unsigned(call.bytes[index]));
        break;
    case FakeD2xxFunction::Close:
        std::fprintf(file, "FT_Close handle=%d", handle);
        break;
    case FakeD2xxFunction::GetBitMode:
        std::fprintf(file, "FT_GetBitMode handle=%d", handle);
        break;
    case FakeD2xxFunction::CreateDeviceInfoList:
        std::fprintf(file, "FT_CreateDeviceInfoList");
        break;
    case FakeD2xxFunction::GetDeviceInfoDetail:
        std::fprintf(file, "FT_GetDeviceInfoDetail index=%u", unsigned(call.value));
        break;
    }
    std::fprintf(file, " -> %u\n", unsigned(status));
    std::fclose(file);
    return status;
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
        return recorded(call, status);
    if (flags & FT_LIST_BY_INDEX) {
        // Module n (from 0) is "FAKE0000<n + 1>", "Fake D2XX module".
        const auto index = reinterpret_cast<std::uintptr_t>(arg1);
        if (index >= state.deviceCount)
            return recorded(call, FT_DEVICE_NOT_FOUND);
        char *text = static_cast<char *>(arg2);
        if (flags == (FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER))
            std::snprintf(text, FT_LIST_TEXT_SIZE, "FAKE%04u", unsigned(index + 1));
        else if (flags == (FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION))
            std::snprintf(text, FT_LIST_TEXT_SIZE, "Fake D2XX module");
        else
            return recorded(call, FT_INVALID_PARAMETER);
        return recorded(call, 0);
    }
    *static_cast<std::uint32_t *>(arg1) = state.deviceCount;
    return recorded(call, 0);
}

FAKE_EXPORT FT_STATUS ORVANT_D2XX_API FT_Open(int deviceNumber, FT_HANDLE *handle) {
    FakeD2xxCall &call = record(FakeD2xxFunction::Open);
    call.value = std::uint32_t(deviceNumber);
    if (const std::uint32_t status = statusOf(call.function)) {
        // Some library versions scribble on the out-value when they fail.
        *handle = reinterpret_cast<FT_HANDLE>(std::uintptr_t(0xdead));
        return recorded(call, status);
    }
    *handle = new FakeDevice;
    call.handle = *handle;
    if (std::uint32_t(deviceNumber) < TrackedDevices)
        openOn[deviceNumber] = *handle;
    ++state.openHandles;
    if (givenHandleCount < FakeD2xxState::MaximumCalls)
        givenHandles[givenHandleCount++] = *handle;
    return recorded(call, 0);
}

FAKE_EXPORT FT_STATUS ORVANT_D2XX_API FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    FakeD2xxCall &call = record(FakeD2xxFunction::SetBaudRate);
    call.handle = handle;
    call.value = baudRate;
    return recorded(call, statusOf(call.function));
}

FAKE_EXPORT FT_STATUS ORVANT_D2XX_API FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask,
                                                    std::uint8_t mode) {
    FakeD2xxCall &call = record(FakeD2xxFunction::SetBitMode);
    call.handle = handle;
    call.mask = mask;
    call.mode = mode;
    return recorded(call, statusOf(call.function));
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
        return recorded(call, status);
    *bytesWritten = bytesToWrite;
    return recorded(call, 0);
}
#endif

FAKE_EXPORT FT_STATUS ORVANT_D2XX_API FT_Close(FT_HANDLE handle) {
    FakeD2xxCall &call = record(FakeD2xxFunction::Close);
    call.handle = handle;
    // The vendor library frees the handle whatever it reports.
    delete static_cast<FakeDevice *>(handle);
    for (void *&open : openOn)
        open = open == handle ? nullptr : open;
    --state.openHandles;
    return recorded(call, statusOf(call.function));
}

FAKE_EXPORT FT_STATUS ORVANT_D2XX_API FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) {
    FakeD2xxCall &call = record(FakeD2xxFunction::GetBitMode);
    call.handle = handle;
    if (const std::uint32_t status = statusOf(call.function))
        return recorded(call, status);
    *pins = state.pins;
    return recorded(call, 0);
}

FAKE_EXPORT FT_STATUS ORVANT_D2XX_API FT_CreateDeviceInfoList(std::uint32_t *devices) {
    FakeD2xxCall &call = record(FakeD2xxFunction::CreateDeviceInfoList);
    if (const std::uint32_t status = statusOf(call.function))
        return recorded(call, status);
    *devices = state.deviceCount;
    return recorded(call, 0);
}

FAKE_EXPORT FT_STATUS ORVANT_D2XX_API FT_GetDeviceInfoDetail(
    std::uint32_t index, std::uint32_t *flags, std::uint32_t *type, std::uint32_t *id,
    std::uint32_t *location, void *serialNumber, void *description, FT_HANDLE *handle) {
    FakeD2xxCall &call = record(FakeD2xxFunction::GetDeviceInfoDetail);
    call.value = index;
    if (const std::uint32_t status = statusOf(call.function))
        return recorded(call, status);
    if (index >= state.deviceCount)
        return recorded(call, FT_DEVICE_NOT_FOUND);
    void *open = index < TrackedDevices ? openOn[index] : nullptr;
    const bool elsewhere = index < 32 && (state.openElsewhere >> index) & 1u;
    *flags = open || elsewhere ? 1u : 0u;
    *type = 5; // an FT232R
    *id = 0x04036001;
    *location = 0x11 + index;
    std::snprintf(static_cast<char *>(serialNumber), 16, "FAKE%04u", unsigned(index + 1));
    std::snprintf(static_cast<char *>(description), 64, "Fake D2XX module");
    *handle = open;
    return recorded(call, 0);
}
