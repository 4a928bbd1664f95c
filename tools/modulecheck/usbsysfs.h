// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// What Linux shows of a USB device in sysfs (/sys/bus/usb/devices): its product text and the
// driver bound to one of its interfaces. Reading only; nothing is opened on the device.
class UsbSysfsDevice {
public:
    // The device at this bus number and device address; isShown() is false when sysfs has
    // no such device (or there is no sysfs).
    UsbSysfsDevice(int bus, int address);

    bool isShown() const { return !m_directory.isEmpty(); }
    // The product text the device gives, empty when it gives none.
    QString product() const;
    // The name of the driver bound to the interface (ftdi_sio, usbfs while a program holds
    // it), an empty string when none is, nothing when sysfs does not show the interface.
    std::optional<QString> interfaceDriver(int interface) const;

private:
    QString m_directory;
};
