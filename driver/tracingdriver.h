// SPDX-License-Identifier: MIT
#pragma once

#include "driver.h"
#include "drivercall.h"

#include <functional>

// Passes every call on to another backend and reports it, with arguments, out-values and
// status, as one line (by default on stderr, as writeDiagnosticLine() writes it: a trace
// that cannot be written now is dropped, never waited for).
class TracingDriver final : public Driver {
public:
    using Sink = std::function<void(const QString &line)>;

    explicit TracingDriver(Driver &inner, Sink sink = {});

    FT_STATUS FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) override;
    FT_STATUS FT_Open(int deviceNumber, FT_HANDLE *handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override;
    FT_STATUS FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) override;
    FT_STATUS FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                       std::uint32_t *bytesWritten) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;
    FT_STATUS FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) override;
    FT_STATUS moduleInfo(int deviceNumber, ModuleInfo *info) override;
    // The wrapped backend's: the reason belongs to the call passed on.
    DriverProblem lastProblem() const override { return m_inner.lastProblem(); }
    QString openNote() const override { return m_inner.openNote(); }

private:
    FT_STATUS report(const DriverCall &call);

    Driver &m_inner;
    Sink m_sink;
};
