// SPDX-License-Identifier: MIT
#include "libftdidriver.h"

#include "driver/listedtext.h"
#include "ftdidevicelist.h"
#include "givebackwatch.h"
#include "libftdistatus.h"
#include "serialportusers.h"
#include "usbsysfs.h"

#include <ftdi.h>
#include <libusb.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

struct LibftdiDriver::OpenChannel {
    ftdi_context *ftdi = nullptr;
    int bus = 0;
    int address = 0;
    int interface = 0;
};

namespace {

struct FtdiFree {
    void operator()(ftdi_context *ftdi) const { ftdi_free(ftdi); }
};
using FtdiPointer = std::unique_ptr<ftdi_context, FtdiFree>;

// Whether a failed open was for want of permission on the device node. libftdi folds that
// into its own codes, so the node is tried once more with libusb, which says so.
bool accessDenied(libusb_device *device, int ftdiResult) {
    // libftdi: "inappropriate permissions on device!"
    if (ftdiResult == -8)
        return true;
    libusb_device_handle *probe = nullptr;
    const int result = libusb_open(device, &probe);
    if (result == LIBUSB_SUCCESS)
        libusb_close(probe);
    return result == LIBUSB_ERROR_ACCESS;
}

// Whether a driver of the kernel's own (ftdi_sio), not a program through usbfs, is bound to
// this interface. Asked through a node of its own that claims nothing.
bool kernelDriverBound(libusb_device *device, int interface) {
    libusb_device_handle *probe = nullptr;
    if (libusb_open(device, &probe) != LIBUSB_SUCCESS)
        return false;
    const bool bound = libusb_kernel_driver_active(probe, interface) == 1;
    libusb_close(probe);
    return bound;
}

// Whether a failed ftdi_usb_open_dev had claimed the channel: libusb detaches the kernel's
// driver and claims the interface in one step, and only the chip's reset (-6) and its first
// baud rate (-7) come after that. Every earlier failure, a refused claim among them, left the
// interface as it was.
bool claimedBeforeFailing(int ftdiResult) {
    return ftdiResult == -6 || ftdiResult == -7;
}

// Whether a failed open was refused because the channel is taken: another program claimed it
// (-5), or the kernel would not let its serial driver go (-5, or -3 when the configuration
// could not be set for it).
bool heldElsewhere(int ftdiResult) {
    return ftdiResult == -5 || ftdiResult == -3;
}

// The module as lsusb numbers it: "the FTDI module on USB bus 001, device 002".
QString moduleName(int bus, int address) {
    return QStringLiteral("the FTDI module on USB ") + usbPlace(bus, address);
}

// Bus and device as lsusb writes them, for a problem's values.
QStringList placeValues(int bus, int address) {
    return {QStringLiteral("%1").arg(bus, 3, 10, QLatin1Char('0')),
            QStringLiteral("%1").arg(address, 3, 10, QLatin1Char('0'))};
}

DriverProblem accessDeniedProblem(int bus, int address) {
    return {DriverProblemKind::NoPermission,
            QStringLiteral("no permission to open %1").arg(moduleName(bus, address)),
            placeValues(bus, address)};
}

DriverProblem givingBackProblem(int bus, int address) {
    return {DriverProblemKind::GivingBack,
            QStringLiteral("%1 is still being given back to the kernel's serial driver "
                           "(ftdi_sio), which waits for the module to answer")
                .arg(moduleName(bus, address)),
            placeValues(bus, address)};
}

// No module named: the kernel holds whichever it binds a driver to, and libusb, listing them
// all, waits for it.
DriverProblem kernelBusyProblem() {
    return {DriverProblemKind::KernelBusy,
            QStringLiteral("the USB modules did not answer within %1 s: the kernel holds a "
                           "module while it binds its serial driver (ftdi_sio) to it, perhaps "
                           "for another program")
                .arg(double(LibftdiDriver::UsbWaitMs) / 1000.0)};
}

DriverProblem heldElsewhereProblem(int bus, int address) {
    return {DriverProblemKind::HeldElsewhere,
            QStringLiteral("%1 is in use: another program has claimed it (another panel, or a "
                           "program on libusb)")
                .arg(moduleName(bus, address)),
            placeValues(bus, address)};
}

// The program names and pids, "minicom (pid 812), screen (pid 907)".
QString programList(const QList<SerialPortUsers::User> &users) {
    QStringList names;
    for (const SerialPortUsers::User &user : users)
        names.append(QStringLiteral("%1 (pid %2)")
                         .arg(user.program.isEmpty() ? QStringLiteral("?") : user.program)
                         .arg(user.pid));
    return names.join(QStringLiteral(", "));
}

// Whether a program this user can see has a serial port of the interface open, which it
// would lose without warning if the serial driver were detached (the kernel lets a claim
// through usbfs take the interface away from under an open tty): the problem if one has,
// else none. A check cut short at its deadline leaves a note and lets the open go ahead: it
// can never see every program (not another user's), and a refusal would keep the module
// from its user for good on a machine that cannot be scanned in time.
struct SerialPortCheck {
    DriverProblem inUse;
    QString cutShort;
};

SerialPortCheck checkSerialPorts(int bus, int address, int interface,
                                 const SerialPortUsers::Roots &roots) {
    SerialPortCheck check;
    for (const QString &port : SerialPortUsers::portsOf(bus, address, interface, roots)) {
        const SerialPortUsers::Scan scan = SerialPortUsers::usersOf(port, roots);
        if (!scan.users.isEmpty()) {
            const QString programs = programList(scan.users);
            check.inUse = {DriverProblemKind::SerialPortInUse,
                           QStringLiteral("the serial port %1 of %2 is open in %3")
                               .arg(port, moduleName(bus, address), programs),
                           placeValues(bus, address) + QStringList{port, programs}};
            return check;
        }
        if (!scan.complete && check.cutShort.isEmpty())
            check.cutShort =
                QStringLiteral("%1 was opened without a full check of its serial port %2: the "
                               "check for programs that have it open stopped after %3 s, with %4 "
                               "of %5 processes looked at; a program not looked at that has the "
                               "port open loses it while the module is open.")
                    .arg(moduleName(bus, address), port)
                    .arg(double(SerialPortUsers::ScanDeadline.count()) / 1000.0)
                    .arg(scan.processesLookedAt)
                    .arg(scan.processes);
    }
    return check;
}

// ftdi_usb_open_dev: -4 libusb_open failed, -5 claiming failed (device busy), -3 the
// configuration could not be set (busy), -8 permissions, -9/-10/-12 descriptors or
// configuration unreadable, -6/-7/-11 the device did not take its setup.
FT_STATUS statusFromOpen(int result) {
    switch (result) {
    case -3:
    case -4:
    case -5:
    case -8:
        return FT_DEVICE_NOT_OPENED;
    default:
        return FT_IO_ERROR;
    }
}

} // namespace

LibftdiDriver::LibftdiDriver(SerialPortUsers::Roots roots)
    : m_roots(std::move(roots)) {}

LibftdiDriver::~LibftdiDriver() {
    m_releaseAtExit.releaseNow();
}

void LibftdiDriver::closeAll() {
    for (const auto &[handle, channel] : m_channels)
        release(*channel);
    m_channels.clear();
    m_usbCalls.finish();
    m_giveBack.finish();
}

bool LibftdiDriver::release(OpenChannel &channel) {
    ftdi_context *ftdi = channel.ftdi;
    channel.ftdi = nullptr;
    libusb_device_handle *usb = ftdi->usb_dev;
    const int interface = ftdi->interface;
    // Released here, so that the call can say whether it could be; attached in the background.
    // libusb would attach the serial driver inside the release otherwise.
    bool released = true;
    if (usb) {
        libusb_set_auto_detach_kernel_driver(usb, 0);
        released = libusb_release_interface(usb, interface) == LIBUSB_SUCCESS;
    }
    m_giveBack.start({channel.bus, channel.address, channel.interface},
                     [ftdi, usb, interface, bus = channel.bus, address = channel.address,
                      channelInterface = channel.interface] {
                         if (usb)
                             libusb_attach_kernel_driver(usb, interface);
                         ftdi_free(ftdi);
                         GiveBackWatch::givenBack(bus, address, channelInterface);
                     });
    m_giveBack.anyRunning(std::chrono::milliseconds(GiveBackWaitMs));
    return released;
}

LibftdiDriver::OpenChannel *LibftdiDriver::channelFor(FT_HANDLE handle) const {
    const std::unique_ptr<OpenChannel> *channel = m_channels.find(handle);
    return channel ? channel->get() : nullptr;
}

void LibftdiDriver::refused(DriverProblem problem) {
    m_lastProblem = std::move(problem);
}

bool LibftdiDriver::refusedWhileGivingBack() {
    if (const std::optional<KernelGiveBack::Place> place =
            m_giveBack.anyRunning(std::chrono::milliseconds(GiveBackWaitMs))) {
        refused(givingBackProblem(place->bus, place->address));
        return true;
    }
    // A call that did not end in time still waits for the kernel: so would this one.
    if (m_usbCalls.anyRunning(std::chrono::milliseconds(0))) {
        refused(kernelBusyProblem());
        return true;
    }
    return false;
}

bool LibftdiDriver::givingBack(std::chrono::milliseconds wait) {
    // A late open gives the interface back as it is undone.
    return m_giveBack.anyRunning(wait).has_value() ||
           m_usbCalls.anyRunning(std::chrono::milliseconds(0));
}

bool LibftdiDriver::isOpen(int bus, int address, int interface) const {
    for (const auto &[handle, channel] : m_channels)
        if (channel->bus == bus && channel->address == address && channel->interface == interface)
            return true;
    return false;
}

FT_STATUS LibftdiDriver::FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) {
    m_lastProblem = {};
    if (ListedText::kindOf(flags))
        return listText(arg1, arg2, flags);
    if (flags != FT_LIST_NUMBER_ONLY || !arg1)
        return FT_INVALID_PARAMETER;
    if (refusedWhileGivingBack())
        return FT_IO_ERROR;
    struct Count {
        FT_STATUS status = FT_IO_ERROR;
        std::uint32_t channels = 0;
    };
    const auto count = std::make_shared<Count>();
    const bool inTime = m_usbCalls.run(
        [count](BoundedCalls::Steps &) {
            libusb_context *raw = nullptr;
            if (libusb_init(&raw) != LIBUSB_SUCCESS)
                return;
            const LibusbContext context(raw);
            const FtdiDeviceList list(context.get());
            count->status = list.error() ? statusFromLibusb(list.error()) : FT_OK;
            count->channels = std::uint32_t(list.channels().size());
        },
        [] {}, std::chrono::milliseconds(UsbWaitMs));
    if (!inTime) {
        refused(kernelBusyProblem());
        return FT_IO_ERROR;
    }
    if (count->status == FT_OK)
        *static_cast<std::uint32_t *>(arg1) = count->channels;
    return count->status;
}

// One open, from listing the devices to the claim, in a thread of its own (BoundedCalls):
// what it was asked, and what it did.
struct LibftdiDriver::OpenAttempt {
    int deviceNumber = 0;
    SerialPortUsers::Roots roots;
    // The channels open already.
    std::vector<KernelGiveBack::Place> open;

    FT_STATUS status = FT_IO_ERROR;
    DriverProblem problem;
    // Why the check for programs on the serial port was cut short, if it was.
    QString cutShort;
    // The channel opened, when status is FT_OK.
    std::unique_ptr<OpenChannel> channel;
    // Where a failed open took the serial driver away, to be given back.
    std::optional<KernelGiveBack::Place> giveBack;
};

void LibftdiDriver::attemptOpen(OpenAttempt &attempt, BoundedCalls::Steps &steps) {
    FtdiPointer ftdi(ftdi_new());
    if (!ftdi)
        return;
    // Control requests and writes use the write timeout, reads the read timeout.
    ftdi->usb_read_timeout = UsbTimeoutMs;
    ftdi->usb_write_timeout = UsbTimeoutMs;
    const FtdiDeviceList list(ftdi->usb_ctx);
    if (list.error()) {
        attempt.status = statusFromLibusb(list.error());
        return;
    }
    if (std::size_t(attempt.deviceNumber) >= list.channels().size()) {
        attempt.status = FT_DEVICE_NOT_FOUND;
        return;
    }

    const FtdiDeviceList::Channel found = list.channels()[std::size_t(attempt.deviceNumber)];
    auto channel = std::make_unique<OpenChannel>();
    channel->bus = libusb_get_bus_number(found.device);
    channel->address = libusb_get_device_address(found.device);
    channel->interface = found.interface;
    // One handle per channel, as the vendor driver allows.
    for (const KernelGiveBack::Place &place : attempt.open)
        if (place.bus == channel->bus && place.address == channel->address &&
            place.interface == channel->interface) {
            attempt.status = FT_DEVICE_NOT_OPENED;
            return;
        }

    if (ftdi_set_interface(ftdi.get(), ftdi_interface(INTERFACE_A + found.interface)) < 0) {
        attempt.status = FT_INVALID_PARAMETER;
        return;
    }
    // Claiming the interface detaches ftdi_sio; releasing it on close attaches it again.
    ftdi->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    const bool serialDriverBound = kernelDriverBound(found.device, found.interface);
    // Never take the module from under a program on its serial port. Checked last before
    // the claim detaches the serial driver: a program that opens the port in between loses it.
    if (serialDriverBound) {
        // The check has a deadline of its own (with time to say what it found).
        steps.next(SerialPortUsers::ScanDeadline + std::chrono::milliseconds(UsbWaitMs));
        SerialPortCheck check =
            checkSerialPorts(channel->bus, channel->address, channel->interface, attempt.roots);
        if (!check.inUse.isNone()) {
            attempt.problem = std::move(check.inUse);
            attempt.status = FT_DEVICE_NOT_OPENED;
            return;
        }
        attempt.cutShort = std::move(check.cutShort);
    }
    // The claim, then the chip's reset and its first baud rate, each a transfer that may take
    // its whole timeout on a module that does not answer; the one that fails ends the open.
    steps.next(std::chrono::milliseconds(UsbWaitMs + UsbTimeoutMs));
    // Named to the watcher before the claim takes the serial driver away, so that an end at
    // any moment from here on finds it named.
    if (serialDriverBound)
        GiveBackWatch::taken(channel->bus, channel->address, channel->interface);
    if (const int result = ftdi_usb_open_dev(ftdi.get(), found.device); result < 0) {
        // Asked before the give-back starts: the kernel holds the device while it probes.
        if (accessDenied(found.device, result))
            attempt.problem = accessDeniedProblem(channel->bus, channel->address);
        else if (heldElsewhere(result))
            attempt.problem = heldElsewhereProblem(channel->bus, channel->address);
        // The serial driver goes back only where this open took it away, never to an
        // interface that another program holds.
        if (serialDriverBound && claimedBeforeFailing(result))
            attempt.giveBack = {channel->bus, channel->address, channel->interface};
        else if (serialDriverBound)
            GiveBackWatch::givenBack(channel->bus, channel->address, channel->interface);
        attempt.status = statusFromOpen(result);
        return;
    }
    channel->ftdi = ftdi.release();
    attempt.channel = std::move(channel);
    attempt.status = FT_OK;
}

void LibftdiDriver::undoLateOpen(OpenAttempt &attempt) {
    if (attempt.giveBack) {
        giveBackToKernel(attempt.giveBack->bus, attempt.giveBack->address,
                         attempt.giveBack->interface);
        GiveBackWatch::givenBack(attempt.giveBack->bus, attempt.giveBack->address,
                                 attempt.giveBack->interface);
    }
    if (!attempt.channel)
        return;
    ftdi_context *ftdi = attempt.channel->ftdi;
    if (libusb_device_handle *usb = ftdi->usb_dev) {
        libusb_set_auto_detach_kernel_driver(usb, 0);
        libusb_release_interface(usb, ftdi->interface);
        libusb_attach_kernel_driver(usb, ftdi->interface);
    }
    GiveBackWatch::givenBack(attempt.channel->bus, attempt.channel->address,
                             attempt.channel->interface);
    ftdi_free(ftdi);
}

FT_STATUS LibftdiDriver::FT_Open(int deviceNumber, FT_HANDLE *handle) {
    m_lastProblem = {};
    if (!handle)
        return FT_INVALID_PARAMETER;
    if (deviceNumber < 0)
        return FT_DEVICE_NOT_FOUND;
    if (refusedWhileGivingBack())
        return FT_DEVICE_NOT_OPENED;
    m_serialPortNote.clear();
    const auto attempt = std::make_shared<OpenAttempt>();
    attempt->deviceNumber = deviceNumber;
    attempt->roots = m_roots;
    for (const auto &[opened, channel] : m_channels)
        attempt->open.push_back({channel->bus, channel->address, channel->interface});
    // Each step of the USB work for UsbWaitMs, the serial-port check and a transfer that fails
    // for want of an answer as long as they take besides.
    const bool inTime =
        m_usbCalls.run([attempt](BoundedCalls::Steps &steps) { attemptOpen(*attempt, steps); },
                       [attempt] { undoLateOpen(*attempt); }, std::chrono::milliseconds(UsbWaitMs));
    if (!inTime) {
        refused(kernelBusyProblem());
        return FT_DEVICE_NOT_OPENED;
    }
    if (!attempt->problem.isNone())
        refused(std::move(attempt->problem));
    if (attempt->status != FT_OK) {
        if (const std::optional<KernelGiveBack::Place> place = attempt->giveBack)
            m_giveBack.start(*place, [place = *place] {
                giveBackToKernel(place.bus, place.address, place.interface);
                GiveBackWatch::givenBack(place.bus, place.address, place.interface);
            });
        if (attempt->problem.kind != DriverProblemKind::SerialPortInUse)
            m_giveBack.anyRunning(std::chrono::milliseconds(GiveBackWaitMs));
        return attempt->status;
    }

    m_serialPortNote = attempt->cutShort;
    FT_HANDLE opened = attempt->channel.get();
    m_channels.add(opened, std::move(attempt->channel));
    *handle = opened;
    return FT_OK;
}

FT_STATUS LibftdiDriver::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    m_lastProblem = {};
    OpenChannel *channel = channelFor(handle);
    if (!channel)
        return FT_INVALID_HANDLE;
    if (baudRate == 0 || baudRate > std::uint32_t(INT_MAX))
        return FT_INVALID_BAUD_RATE;
    // libftdi multiplies the rate by four while bit-bang mode is on. The rate means the same
    // divisor here whichever of rate and mode came first, so it is computed with the mode off.
    ftdi_context *ftdi = channel->ftdi;
    const unsigned char bitbang = ftdi->bitbang_enabled;
    ftdi->bitbang_enabled = 0;
    const int result = ftdi_set_baudrate(ftdi, int(baudRate));
    ftdi->bitbang_enabled = bitbang;
    switch (result) {
    case 0:
        return FT_OK;
    case -1: // no divisor for this rate
        return FT_INVALID_BAUD_RATE;
    case -3: // no USB device behind the context
        return FT_DEVICE_NOT_OPENED;
    default: // the control request failed
        return FT_IO_ERROR;
    }
}

FT_STATUS LibftdiDriver::FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
    m_lastProblem = {};
    OpenChannel *channel = channelFor(handle);
    if (!channel)
        return FT_INVALID_HANDLE;
    if (mode != FT_BITMODE_RESET && mode != FT_BITMODE_ASYNC_BITBANG)
        return FT_INVALID_PARAMETER;
    const int result = ftdi_set_bitmode(
        channel->ftdi, mask, mode == FT_BITMODE_ASYNC_BITBANG ? BITMODE_BITBANG : BITMODE_RESET);
    switch (result) {
    case 0:
        return FT_OK;
    case -2: // no USB device behind the context
        return FT_DEVICE_NOT_OPENED;
    default:
        return FT_IO_ERROR;
    }
}

FT_STATUS LibftdiDriver::FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                                  std::uint32_t *bytesWritten) {
    m_lastProblem = {};
    OpenChannel *channel = channelFor(handle);
    if (!channel)
        return FT_INVALID_HANDLE;
    if (!bytesWritten || (!buffer && bytesToWrite > 0) || bytesToWrite > std::uint32_t(INT_MAX))
        return FT_INVALID_PARAMETER;
    const int result = ftdi_write_data(channel->ftdi, static_cast<const unsigned char *>(buffer),
                                       int(bytesToWrite));
    if (result < 0) {
        *bytesWritten = 0;
        // -666: no USB device behind the context; otherwise the bulk transfer failed.
        return result == -666 ? FT_DEVICE_NOT_OPENED : FT_IO_ERROR;
    }
    *bytesWritten = std::uint32_t(result);
    return FT_OK;
}

FT_STATUS LibftdiDriver::FT_Close(FT_HANDLE handle) {
    m_lastProblem = {};
    const std::optional<std::unique_ptr<OpenChannel>> taken = m_channels.take(handle);
    if (!taken)
        return FT_INVALID_HANDLE;
    // Releasing the interface hands the channel back to the kernel's serial driver. The
    // context goes whatever happens: a module that was pulled out cannot be released.
    return release(**taken) ? FT_OK : FT_IO_ERROR;
}

std::optional<LibftdiDriver::ChannelPlace> LibftdiDriver::locate(int deviceNumber,
                                                                 FT_STATUS &status) {
    status = FT_DEVICE_NOT_FOUND;
    if (deviceNumber < 0)
        return std::nullopt;
    // As for a count: libusb would wait for the kernel's probe as it starts.
    if (refusedWhileGivingBack()) {
        status = FT_IO_ERROR;
        return std::nullopt;
    }
    libusb_context *raw = nullptr;
    if (libusb_init(&raw) != LIBUSB_SUCCESS) {
        status = FT_IO_ERROR;
        return std::nullopt;
    }
    const LibusbContext context(raw);
    const FtdiDeviceList list(context.get());
    if (list.error()) {
        status = statusFromLibusb(list.error());
        return std::nullopt;
    }
    if (std::size_t(deviceNumber) >= list.channels().size())
        return std::nullopt;
    const FtdiDeviceList::Channel &channel = list.channels()[std::size_t(deviceNumber)];
    libusb_device_descriptor descriptor{};
    libusb_get_device_descriptor(channel.device, &descriptor);
    status = FT_OK;
    return ChannelPlace{libusb_get_bus_number(channel.device),
                        libusb_get_device_address(channel.device), channel.interface,
                        ftdiChannelCount(descriptor.idVendor, descriptor.idProduct)};
}

FT_STATUS LibftdiDriver::listText(const void *arg1, void *arg2, std::uint32_t flags) {
    const std::optional<ListedText::Kind> kind = ListedText::kindOf(flags);
    const std::optional<int> number = ListedText::deviceNumberOf(arg1);
    if (!kind || !arg2)
        return FT_INVALID_PARAMETER;
    FT_STATUS status = FT_DEVICE_NOT_FOUND;
    const std::optional<ChannelPlace> place = number ? locate(*number, status) : std::nullopt;
    if (!place)
        return status;
    const UsbSysfsDevice sysfs(place->bus, place->address, m_roots.sys);
    const QString chipText =
        *kind == ListedText::Kind::SerialNumber ? sysfs.serialNumber() : sysfs.product();
    ListedText::write(arg2,
                      ListedText::ofChannel(*kind, chipText, place->interface, place->channels));
    return FT_OK;
}

FT_STATUS LibftdiDriver::moduleInfo(int deviceNumber, ModuleInfo *info) {
    m_lastProblem = {};
    if (!info)
        return FT_INVALID_PARAMETER;
    FT_STATUS status = FT_DEVICE_NOT_FOUND;
    const std::optional<ChannelPlace> place = locate(deviceNumber, status);
    if (!place)
        return status;
    const int bus = place->bus;
    const int address = place->address;
    const int interface = place->interface;
    const UsbSysfsDevice sysfs(bus, address, m_roots.sys);
    ModuleInfo found;
    found.usbPath = sysfs.portPath();
    found.channel = interface;
    const auto taken = [&found](DriverProblem reason = {}) {
        found.availability = ModuleAvailability::Taken;
        found.reason = std::move(reason);
    };
    const std::optional<QString> driver = sysfs.interfaceDriver(interface);
    const QByteArray node = QStringLiteral("%1/bus/usb/%2/%3")
                                .arg(m_roots.dev)
                                .arg(bus, 3, 10, QLatin1Char('0'))
                                .arg(address, 3, 10, QLatin1Char('0'))
                                .toLocal8Bit();
    if (isOpen(bus, address, interface)) {
        taken();
    } else if (driver == QStringLiteral("usbfs")) {
        taken(heldElsewhereProblem(bus, address));
    } else if (::faccessat(AT_FDCWD, node.constData(), R_OK | W_OK, AT_EACCESS) != 0 &&
               errno == EACCES) {
        taken(accessDeniedProblem(bus, address));
    } else if (!driver) {
        // Without sysfs nothing tells who holds it short of opening it.
        found.availability = ModuleAvailability::Unknown;
    } else {
        found.availability = ModuleAvailability::Free;
        if (!driver->isEmpty()) {
            SerialPortCheck check = checkSerialPorts(bus, address, interface, m_roots);
            if (!check.inUse.isNone())
                taken(std::move(check.inUse));
        }
    }
    *info = found;
    return FT_OK;
}

FT_STATUS LibftdiDriver::FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) {
    m_lastProblem = {};
    OpenChannel *channel = channelFor(handle);
    if (!channel)
        return FT_INVALID_HANDLE;
    if (!pins)
        return FT_INVALID_PARAMETER;
    unsigned char levels = 0;
    switch (ftdi_read_pins(channel->ftdi, &levels)) {
    case 0:
        *pins = levels;
        return FT_OK;
    case -2: // no USB device behind the context
        return FT_DEVICE_NOT_OPENED;
    default: // the control request failed
        return FT_IO_ERROR;
    }
}
