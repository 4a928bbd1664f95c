// SPDX-License-Identifier: MIT
#pragma once

#include "driver/passthroughdriver.h"
#include "modulesource.h"

#include <QTimer>

// The module a backend for real modules has open, for the view (the option --view): a layer
// that passes every call on and keeps what the calls that worked set on the module the panel
// opened last (open, baud rate, bit mode and directions), and that reads the levels of its
// lines with FT_GetBitMode every intervalMs while it is open, so that an input shows what it
// reads. The reads go to reader, the backend itself: past the trace and the lines on stderr,
// which would otherwise carry one line per read. A read that fails greys the lamps and waits
// RetryMs before the next, so that a module that has stopped answering does not hold the
// window time after time.
//
// Without this layer (no --view) nothing reads the module: the panel's own calls are all the
// USB traffic there is.
class ReadModule final : public PassThroughDriver, public ModuleSource {
public:
    static constexpr int ReadIntervalMs = 250;
    static constexpr int RetryMs = 2000;

    ReadModule(Driver &inner, Driver &reader, int intervalMs = ReadIntervalMs);

    FT_STATUS FT_Open(int deviceNumber, FT_HANDLE *handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override;
    FT_STATUS FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) override;
    FT_STATUS FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                       std::uint32_t *bytesWritten) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;

    // One module: the one opened last.
    int moduleCount() const override { return 1; }
    ShownModule shownModule(int index) const override;
    void setObserver(std::function<void()> observer) override;

    // Whether the reads run (a module is open).
    bool isReading() const { return m_timer.isActive(); }

private:
    void read();
    void changed();

    Driver &m_reader;
    const int m_intervalMs;
    QTimer m_timer;
    FT_HANDLE m_handle = nullptr;
    ShownModule m_module;
    std::function<void()> m_observer;
};
