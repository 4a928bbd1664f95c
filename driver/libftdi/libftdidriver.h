// SPDX-License-Identifier: MIT
#pragma once

#include "boundedcall.h"
#include "driver/driver.h"
#include "driver/livehandles.h"
#include "driver/releaseatexit.h"
#include "kernelgiveback.h"
#include "serialportusers.h"

#include <chrono>
#include <memory>
#include <optional>

struct ftdi_context;

// The driver calls on libftdi1 over libusb, numbering and counting devices as the vendor driver
// does. Opening a channel takes it from the kernel's serial driver (ftdi_sio), closing gives
// it back. Every failure is a status; nothing is thrown, and a module pulled out only makes
// its calls fail.
//
// The give-back runs in a thread of its own (KernelGiveBack): ftdi_sio's probe, which the
// kernel runs inside the call that attaches it, asks the chip three times with a 5 s timeout
// each, and no call of the window is to wait for that. The call that starts a give-back
// waits for it up to GiveBackWaitMs, which is plenty for a module that answers, so that the
// serial driver has it again when the call returns; otherwise it goes on in the background.
// An open while a give-back still runs waits for it as long and is refused after that, with
// the reason, and so is a count: while the kernel probes it holds the device, and libusb, which
// looks at every device as it starts, would wait with it. The destructor (and exit()) waits
// for every give-back, at most as long as the kernel's probe takes (about 15 s for a module
// that has stopped answering).
//
// While the kernel probes a module, for this program or another, libusb waits for it as it
// starts and lists the devices. So a count and an open do their USB work in a thread of
// their own (BoundedCalls), each step waited for UsbWaitMs (an open's serial-port check and
// its transfers as long as their own deadlines besides): after that the
// call is refused, the module being busy in the kernel; a late open is undone in its thread,
// and its channel never handed out.
class LibftdiDriver final : public Driver {
public:
    // How long a USB transfer may wait for the module before its call fails (libftdi's own
    // default is 5 s). A healthy module answers in a few milliseconds; one that stops
    // answering holds the window less than a second, the cancel of the transfer included.
    static constexpr int UsbTimeoutMs = 900;
    // How long a call waits for a give-back to the serial driver before it leaves it to the
    // background, or refuses to open or count while it runs.
    static constexpr int GiveBackWaitMs = 300;
    // How long a count or an open waits for each step of its USB work before it refuses, the
    // kernel holding the module. The kernel holds it while ftdi_sio probes a module that
    // answers too (another program's give-back that has just ended, on a busy machine more
    // than a second); a probe that waits for a stopped chip takes 10 to 15 s. 2.5 s tells the
    // one from the other.
    static constexpr int UsbWaitMs = 2500;

    // roots: where the check for programs on a module's serial port looks (a test gives a
    // small tree of its own).
    explicit LibftdiDriver(SerialPortUsers::Roots roots = {});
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
    FT_STATUS FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) override;
    FT_STATUS moduleInfo(int deviceNumber, ModuleInfo *info) override;
    DriverProblem lastProblem() const override { return m_lastProblem; }
    // Set by the last FT_Open that went ahead although its check for programs on the serial
    // port was cut short at its deadline (SerialPortUsers::ScanDeadline): says so in one
    // sentence. Empty otherwise.
    QString openNote() const override { return m_serialPortNote; }

    // Not a call of the interface: whether a give-back to the serial driver (or a late open,
    // undone as it ends) still runs after waiting up to `wait` for it, for the module check.
    bool givingBack(std::chrono::milliseconds wait);

private:
    struct OpenChannel;
    struct OpenAttempt;

    // An open's USB work, in the thread of a bounded call; undone there if it ended late.
    static void attemptOpen(OpenAttempt &attempt, BoundedCalls::Steps &steps);
    static void undoLateOpen(OpenAttempt &attempt);

    // The channel behind a handle this driver gave out and did not close, else null. The
    // handle is only looked up, never followed.
    OpenChannel *channelFor(FT_HANDLE handle) const;
    // Where channel number deviceNumber sits, found as a count finds the channels (nothing is
    // opened); nothing, with the status to fail with, when there is no such channel.
    struct ChannelPlace {
        int bus = 0;
        int address = 0;
        int interface = 0;
        // The channels of its chip.
        int channels = 1;
    };
    std::optional<ChannelPlace> locate(int deviceNumber, FT_STATUS &status);
    // FT_ListDevices by index: the serial number or description of one channel, from what
    // the system shows of its device (sysfs), so that nothing waits for the chip.
    FT_STATUS listText(const void *arg1, void *arg2, std::uint32_t flags);
    bool isOpen(int bus, int address, int interface) const;
    // Whether the call must be refused because a give-back, or a call that did not end in
    // time, still runs (its reason kept).
    bool refusedWhileGivingBack();
    // Keeps the reason of a refused open as lastProblem().
    void refused(DriverProblem problem);
    // Closes every channel still open, giving it back to the serial driver, and waits until
    // every give-back has ended.
    void closeAll();
    // Releases the channel's interface and gives it back to the serial driver in the
    // background; false if the interface could not be released (the module is gone).
    bool release(OpenChannel &channel);

    SerialPortUsers::Roots m_roots;
    QString m_serialPortNote;
    // Each handle is the address of its channel.
    LiveHandles<std::unique_ptr<OpenChannel>> m_channels;
    DriverProblem m_lastProblem;
    KernelGiveBack m_giveBack;
    BoundedCalls m_usbCalls;
    // Closes what is open when the program ends without destroying this driver.
    ReleaseAtExit m_releaseAtExit{[this] { closeAll(); }};
};
