// SPDX-License-Identifier: MIT
#pragma once

#include "driver/driver.h"

#include <QString>

#include <functional>

// The panel telling its user, in one line on stderr, why the driver cannot do its work (a
// library that is missing, a device the user may not open): passes every call on and, when
// one fails for a reason the driver knows, writes that reason as the panel words it
// ("orvant-panel: " and TFRM_Main::reasonLine(), the English of the tool tip); after an open that
// worked, the driver's note on it if it has one (openNote()). A reason the driver has from the
// start (a vendor library it could not load) is told once, when this layer is made. Lines go to the
// sink, by default to stderr as writeDiagnosticLine() writes them.
class ProblemLines final : public Driver {
public:
    using Sink = std::function<void(const QString &line)>;

    explicit ProblemLines(Driver &inner, Sink sink = {});

    // On a backend that looks for real modules: the first count that finds none is followed
    // by a line on how to try the panel on the simulated module (NoModuleLine), once a run.
    void setHintWhenNoModule(bool hint) { m_hintWhenNoModule = hint; }
    static const QString NoModuleLine;

    FT_STATUS FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) override;
    FT_STATUS FT_Open(int deviceNumber, FT_HANDLE *handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override;
    FT_STATUS FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) override;
    FT_STATUS FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                       std::uint32_t *bytesWritten) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;
    FT_STATUS FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) override;
    FT_STATUS moduleInfo(int deviceNumber, ModuleInfo *info) override;
    DriverProblem lastProblem() const override { return m_inner.lastProblem(); }
    QString openNote() const override { return m_inner.openNote(); }

private:
    // button: the one that tries the call once more.
    FT_STATUS told(FT_STATUS status, QStringView button = u"öffnen");
    void tell(const DriverProblem &problem, QStringView button = u"öffnen");

    Driver &m_inner;
    Sink m_sink;
    // The reason the driver had before its first call, told already.
    DriverProblem m_standing;
    bool m_hintWhenNoModule = false;
    bool m_noModuleTold = false;
};
