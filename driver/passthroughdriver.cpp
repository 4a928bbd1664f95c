// SPDX-License-Identifier: MIT
#include "passthroughdriver.h"

// Forwards each call with its arguments unchanged to the driver in m_inner and returns that
// driver's answer. It checks and keeps nothing itself, so null pointers and failures are the inner
// driver's to handle. A layer built on it overrides just the calls where it adds something.
FT_STATUS PassThroughDriver::FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) {
    return m_inner.FT_ListDevices(arg1, arg2, flags);
}

FT_STATUS PassThroughDriver::FT_Open(int deviceNumber, FT_HANDLE *handle) {
    return m_inner.FT_Open(deviceNumber, handle);
}

FT_STATUS PassThroughDriver::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    return m_inner.FT_SetBaudRate(handle, baudRate);
}

FT_STATUS PassThroughDriver::FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
    return m_inner.FT_SetBitMode(handle, mask, mode);
}

FT_STATUS PassThroughDriver::FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                                      std::uint32_t *bytesWritten) {
    return m_inner.FT_Write(handle, buffer, bytesToWrite, bytesWritten);
}

FT_STATUS PassThroughDriver::FT_Close(FT_HANDLE handle) {
    return m_inner.FT_Close(handle);
}

FT_STATUS PassThroughDriver::FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) {
    return m_inner.FT_GetBitMode(handle, pins);
}

FT_STATUS PassThroughDriver::moduleInfo(int deviceNumber, ModuleInfo *info) {
    return m_inner.moduleInfo(deviceNumber, info);
}

// ObservedDriver leaves this one as it is, so an observer asking during called() gets the inner
// driver's own answer.
DriverProblem PassThroughDriver::lastProblem() const {
    return m_inner.lastProblem();
}

QString PassThroughDriver::openNote() const {
    return m_inner.openNote();
}
