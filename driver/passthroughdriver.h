// SPDX-License-Identifier: MIT
#pragma once

#include "driver.h"

// A driver that passes every call on to another, unchanged: the base of each layer that sits
// between the panel and a backend. A layer overrides only the calls it changes and reaches the
// driver beneath it through inner(); a call that Driver gains is forwarded here, once.
class PassThroughDriver : public Driver {
public:
    explicit PassThroughDriver(Driver &inner)
        : m_inner(inner) {}

    FT_STATUS FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) override;
    FT_STATUS FT_Open(int deviceNumber, FT_HANDLE *handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override;
    FT_STATUS FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) override;
    FT_STATUS FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                       std::uint32_t *bytesWritten) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;
    FT_STATUS FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) override;
    FT_STATUS moduleInfo(int deviceNumber, ModuleInfo *info) override;
    // The driver beneath's: the reason and the note belong to the call passed on.
    DriverProblem lastProblem() const override;
    QString openNote() const override;

protected:
    Driver &inner() const { return m_inner; }

private:
    Driver &m_inner;
};
