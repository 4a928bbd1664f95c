// SPDX-License-Identifier: MIT
#pragma once

#include "d2xxapi.h"
#include "driver/driver.h"
#include "driver/livehandles.h"
#include "driver/releaseatexit.h"

#include <QLibrary>
#include <QString>

// The vendor's D2XX library (ftd2xx.dll, libftd2xx.so), loaded when the backend is made.
// Without the library, or with one that lacks any of the six functions of the panel's window,
// the panel still runs: lastProblem() says from the start what was missing, and where the library
// was looked for (the panel tells it on stderr), and every call fails. Looked up by name, the
// library comes only from the places that restrictLibrarySearch() leaves (librarysearch.h), never
// from the current folder.
//
// Only handles that the library's FT_Open gave out and that were not closed reach the
// library: inside it a closed handle is freed memory.
class D2xxDriver final : public Driver {
public:
    // library: a name as QLibrary takes it, by default the vendor's "ftd2xx", or an absolute
    // path (a relative one is refused).
    explicit D2xxDriver(const QString &library = QString());
    // Closes the handles still open, so that the library releases its modules; so does an
    // exit() that never reaches this destructor.
    ~D2xxDriver() override;

    FT_STATUS FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) override;
    FT_STATUS FT_Open(int deviceNumber, FT_HANDLE *handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override;
    FT_STATUS FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) override;
    FT_STATUS FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                       std::uint32_t *bytesWritten) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;
    FT_STATUS FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) override;
    FT_STATUS moduleInfo(int deviceNumber, ModuleInfo *info) override;
    // While the library is not loaded: what was missing, for every call.
    DriverProblem lastProblem() const override { return m_loadProblem; }

    // Whether the library and all six functions were found.
    bool isLoaded() const { return m_loaded; }

    static QString defaultLibraryName() { return QStringLiteral("ftd2xx"); }

private:
    bool load();
    // The status for a call on handle when it cannot go to the library, or FT_OK.
    FT_STATUS checkHandle(FT_HANDLE handle) const;
    // Closes every handle still open.
    void closeAll();

    QLibrary m_library;
    d2xx::ListDevicesFunction m_listDevices = nullptr;
    d2xx::OpenFunction m_open = nullptr;
    d2xx::SetBaudRateFunction m_setBaudRate = nullptr;
    d2xx::SetBitModeFunction m_setBitMode = nullptr;
    d2xx::WriteFunction m_write = nullptr;
    d2xx::CloseFunction m_close = nullptr;
    // Not needed by the panel's window: a library without it still loads, and FT_GetBitMode
    // then fails with FT_NOT_SUPPORTED.
    d2xx::GetBitModeFunction m_getBitMode = nullptr;
    // Not needed by the panel either: without them moduleInfo() cannot tell whether a module
    // is free.
    d2xx::CreateDeviceInfoListFunction m_createDeviceInfoList = nullptr;
    d2xx::GetDeviceInfoDetailFunction m_getDeviceInfoDetail = nullptr;
    bool m_loaded = false;
    DriverProblem m_loadProblem;
    LiveHandles<> m_handles;
    // Closes what is open when the program ends without destroying this driver.
    ReleaseAtExit m_releaseAtExit{[this] { closeAll(); }};
};
