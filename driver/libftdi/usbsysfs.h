// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Reading the kernel's text trees (sysfs, /proc): nothing there is opened for writing, and
// nothing is opened on a device.
namespace KernelFiles {

// The names in a directory, sorted, without "." and ".."; none when it cannot be read.
QStringList entries(const QString &directory);
// The first line of a file, without its newline; empty when it cannot be read.
QString firstLine(const QString &path);

} // namespace KernelFiles

// What Linux shows of one USB device in sysfs (<sys>/bus/usb/devices): its product text, the
// folders of its interfaces and the driver bound to each.
class UsbSysfsDevice {
public:
    // The device at this bus number and device address; isShown() is false when sysfs has
    // no such device (or there is no sysfs). A test gives a tree of its own for sys.
    UsbSysfsDevice(int bus, int address, const QString &sys = QStringLiteral("/sys"));

    // The device at this bus and port path ("1-1.4", as portPath() gives it).
    static UsbSysfsDevice atPortPath(const QString &path,
                                     const QString &sys = QStringLiteral("/sys"));

    bool isShown() const { return !m_name.isEmpty(); }
    // Its bus number and device address; 0 when not shown.
    int bus() const;
    int address() const;
    // The product text the device gives, empty when it gives none.
    QString product() const;
    // The serial number the device gives, empty when it gives none.
    QString serialNumber() const;
    // Its bus and port path, the name sysfs gives it ("1-1.4"); empty when not shown.
    QString portPath() const { return m_name; }
    // The folder of the interface ("<sys>/bus/usb/devices/1-1.4:1.0"), empty when sysfs
    // does not show it.
    QString interfaceDirectory(int interface) const;
    // The name of the driver bound to the interface (ftdi_sio, usbfs while a program holds
    // it), an empty string when none is, nothing when sysfs does not show the interface.
    std::optional<QString> interfaceDriver(int interface) const;

private:
    UsbSysfsDevice() = default;

    QString m_devices;
    // The device's name in m_devices, its port path ("1-1.4"); empty when not shown.
    QString m_name;
};
