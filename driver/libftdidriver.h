// SPDX-License-Identifier: MIT
#pragma once

#include "driver.h"
#include "livehandles.h"
#include "releaseatexit.h"

#include <memory>

struct ftdi_context;

// The six calls on libftdi1 over libusb, numbering and counting devices as the vendor driver
// does. Opening a channel takes it from the kernel's serial driver (ftdi_sio), closing gives
// it back. Every failure is a status; nothing is thrown, and a module pulled out only makes
// its calls fail.
class LibftdiDriver final : public Driver {
public:
    // How long a USB transfer may wait for the module before its call fails (libftdi's own
    // default is 5 s). A healthy module answers in a few milliseconds; one that stops
    // answering holds the window less than a second, the cancel of the transfer included.
    static constexpr int UsbTimeoutMs = 900;

    LibftdiDriver();
    // Closes the channels still open, so that the serial driver gets them back; so does an
    // exit() that never reaches this destructor.
    ~LibftdiDriver() override;

    FT_STATUS FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) override;
    FT_STATUS FT_Open(int deviceNumber, FT_HANDLE *handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override;
    FT_STATUS FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) override;
    FT_STATUS FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                       std::uint32_t *bytesWritten) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;
    DriverProblem lastProblem() const override { return m_lastProblem; }

    // Not one of the six calls, and not used by the panel, which never reads a level back:
    // the levels of D0 to D7 as the chip sees them on its pins now (bit n for Dn), for the
    // module check.
    FT_STATUS readPins(FT_HANDLE handle, std::uint8_t *levels);

private:
    struct OpenChannel;

    // The channel behind a handle this driver gave out and did not close, else null. The
    // handle is only looked up, never followed.
    OpenChannel *channelFor(FT_HANDLE handle) const;
    bool isOpen(int bus, int address, int interface) const;
    // Keeps the reason of a refused open as lastProblem().
    void refused(DriverProblem problem);
    // Closes every channel still open, giving it back to the serial driver.
    void closeAll();

    // Each handle is the address of its channel.
    LiveHandles<std::unique_ptr<OpenChannel>> m_channels;
    DriverProblem m_lastProblem;
    // Closes what is open when the program ends without destroying this driver.
    ReleaseAtExit m_releaseAtExit{[this] { closeAll(); }};
};
