// SPDX-License-Identifier: MIT
#pragma once

#include "driver/driver.h"

#include <QString>

#include <functional>
#include <optional>

// The module that "öffnen" opens, as the command line chose it: by number (--device, which the
// window passes on) or by serial number (--serial, looked up among the modules attached at
// each open, so that it finds the module wherever it was plugged in). When there is no such
// module the open fails with FT_DEVICE_NOT_FOUND and the user is told why in one line
// ("orvant-panel: ..."), with the modules that are attached; the window's texts stay as they
// are. Every other call is passed on. Lines go to the sink, by default to stderr as
// writeDiagnosticLine() writes them.
class ModuleChoice final : public Driver {
public:
    using Sink = std::function<void(const QString &line)>;

    // serial: empty to open by number.
    ModuleChoice(Driver &inner, QString serial, Sink sink = {});

    FT_STATUS FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) override {
        return m_inner.FT_ListDevices(arg1, arg2, flags);
    }
    FT_STATUS FT_Open(int deviceNumber, FT_HANDLE *handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override {
        return m_inner.FT_SetBaudRate(handle, baudRate);
    }
    FT_STATUS FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) override {
        return m_inner.FT_SetBitMode(handle, mask, mode);
    }
    FT_STATUS FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                       std::uint32_t *bytesWritten) override {
        return m_inner.FT_Write(handle, buffer, bytesToWrite, bytesWritten);
    }
    FT_STATUS FT_Close(FT_HANDLE handle) override { return m_inner.FT_Close(handle); }
    FT_STATUS FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) override {
        return m_inner.FT_GetBitMode(handle, pins);
    }
    FT_STATUS moduleInfo(int deviceNumber, ModuleInfo *info) override {
        return m_inner.moduleInfo(deviceNumber, info);
    }
    DriverProblem lastProblem() const override { return m_inner.lastProblem(); }
    QString openNote() const override { return m_inner.openNote(); }

private:
    FT_STATUS openBySerial(FT_HANDLE *handle);
    // The number of modules attached, or nothing when the driver cannot count them.
    std::optional<std::uint32_t> count();
    // "no module is attached", "1 module is attached", "2 modules are attached".
    static QString attached(std::uint32_t count);

    Driver &m_inner;
    QString m_serial;
    Sink m_sink;
};
