// SPDX-License-Identifier: MIT
#include "readmodule.h"

// Mirrors driver calls into a ShownModule that the view can read at any time. Each override
// forwards to inner() and returns its status unchanged; successful calls update m_module or read
// the pins. FT_Open has to come first, since it stores the handle that later calls are matched
// against and starts the timer that drives read().
ReadModule::ReadModule(Driver &inner, Driver &reader, int intervalMs)
    : PassThroughDriver(inner)
    , m_reader(reader)
    , m_intervalMs(intervalMs) {
    m_timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { read(); });
}

void ReadModule::changed() {
    if (m_observer)
        m_observer();
}

void ReadModule::read() {
    std::uint8_t pins = 0;
    const bool ok = m_reader.FT_GetBitMode(m_handle, &pins) == FT_OK;
    const std::optional<std::uint8_t> levels = ok ? std::optional(pins) : std::nullopt;
    // On a running timer this restarts the wait, so the next tick comes a full interval after this
    // read. After a failure that is 2000 ms; the first good read returns to m_intervalMs.
    m_timer.setInterval(ok ? m_intervalMs : RetryMs);
    // Unchanged levels notify nobody, so steady lines cause no redraw per tick. An empty value
    // differs from 0, so losing the levels is reported too.
    if (levels != m_module.levels) {
        m_module.levels = levels;
        changed();
    }
}

FT_STATUS ReadModule::FT_Open(int deviceNumber, FT_HANDLE *handle) {
    const FT_STATUS status = inner().FT_Open(deviceNumber, handle);
    if (status == FT_OK && handle) {
        // A module just opened: what the panel has not set on it yet is unknown.
        m_handle = *handle;
        m_module = ShownModule{};
        m_module.open = true;
        // Started before read(), because a failing first read sets RetryMs, which a later start
        // would overwrite.
        m_timer.start(m_intervalMs);
        read();
        changed();
    }
    return status;
}

FT_STATUS ReadModule::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    const FT_STATUS status = inner().FT_SetBaudRate(handle, baudRate);
    // m_handle keeps its value after a close, so open is tested as well.
    if (status == FT_OK && handle == m_handle && m_module.open) {
        m_module.baudRate = baudRate;
        changed();
    }
    return status;
}

FT_STATUS ReadModule::FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
    const FT_STATUS status = inner().FT_SetBitMode(handle, mask, mode);
    if (status == FT_OK && handle == m_handle && m_module.open) {
        m_module.bitMode = mode;
        m_module.directionMask = mask;
        // The lines change at once; the next read need not wait.
        read();
        // read() reports only changed levels; a new mode or mask needs this call.
        changed();
    }
    return status;
}

FT_STATUS ReadModule::FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                               std::uint32_t *bytesWritten) {
    const FT_STATUS status = inner().FT_Write(handle, buffer, bytesToWrite, bytesWritten);
    if (status == FT_OK && handle == m_handle && m_module.open)
        read();
    return status;
}

FT_STATUS ReadModule::FT_Close(FT_HANDLE handle) {
    const FT_STATUS status = inner().FT_Close(handle);
    if (status == FT_OK && handle == m_handle && m_module.open) {
        m_timer.stop();
        m_module.open = false;
        m_module.levels.reset();
        changed();
    }
    return status;
}

ShownModule ReadModule::shownModule(int /*index*/) const {
    return m_module;
}

void ReadModule::setObserver(std::function<void()> observer) {
    m_observer = std::move(observer);
}
