// SPDX-License-Identifier: MIT
#include "usbsysfs.h"

#include <QByteArray>

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace KernelFiles {

// Finds a USB device in sysfs by bus and address or by port path, then reads its texts and the
// drivers bound to its interfaces. Both ways of making a UsbSysfsDevice settle m_name once, and an
// empty m_name makes the later queries answer 0 or empty. Those queries go back to sysfs through
// KernelFiles on each call, so their answers can change when the module is unplugged or its driver
// rebinds.
QStringList entries(const QString &directory) {
    QStringList names;
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(directory.toLocal8Bit().constData()),
                                                   &closedir);
    if (!dir)
        return names;
    while (const dirent *entry = readdir(dir.get()))
        if (entry->d_name[0] != '.')
            names.append(QString::fromLocal8Bit(entry->d_name));
    names.sort();
    return names;
}

QString firstLine(const QString &path) {
    const std::unique_ptr<FILE, int (*)(FILE *)> file(
        std::fopen(path.toLocal8Bit().constData(), "r"), &std::fclose);
    if (!file)
        return {};
    // Holds at most 255 bytes and the NUL; a longer line is cut there.
    char text[256] = {};
    if (!std::fgets(text, sizeof text, file.get()))
        return {};
    return QString::fromUtf8(text).trimmed();
}

} // namespace KernelFiles

UsbSysfsDevice::UsbSysfsDevice(int bus, int address, const QString &sys)
    : m_devices(sys + u"/bus/usb/devices/"_s) {
    // Devices are named by their port path ("1-1.4"), interfaces by the device, its
    // configuration and the interface number ("1-1.4:1.0").
    for (const QString &name : KernelFiles::entries(m_devices)) {
        if (name.contains(u':'))
            continue;
        // The number files hold decimal text such as "7\n"; firstLine() trims the newline before
        // toInt() parses it.
        if (KernelFiles::firstLine(m_devices + name + u"/busnum"_s).toInt() == bus &&
            KernelFiles::firstLine(m_devices + name + u"/devnum"_s).toInt() == address) {
            m_name = name;
            return;
        }
    }
}

UsbSysfsDevice UsbSysfsDevice::atPortPath(const QString &path, const QString &sys) {
    UsbSysfsDevice device;
    device.m_devices = sys + u"/bus/usb/devices/"_s;
    // A port path names a device, never an interface, and stays within the folder.
    if (!path.isEmpty() && !path.contains(u':') && !path.contains(u'/') && path != u".."_s &&
        !KernelFiles::firstLine(device.m_devices + path + u"/busnum"_s).isEmpty())
        device.m_name = path;
    return device;
}

int UsbSysfsDevice::bus() const {
    return isShown() ? KernelFiles::firstLine(m_devices + m_name + u"/busnum"_s).toInt() : 0;
}

int UsbSysfsDevice::address() const {
    return isShown() ? KernelFiles::firstLine(m_devices + m_name + u"/devnum"_s).toInt() : 0;
}

QString UsbSysfsDevice::product() const {
    return isShown() ? KernelFiles::firstLine(m_devices + m_name + u"/product"_s) : QString();
}

QString UsbSysfsDevice::serialNumber() const {
    return isShown() ? KernelFiles::firstLine(m_devices + m_name + u"/serial"_s) : QString();
}

QString UsbSysfsDevice::interfaceDirectory(int interface) const {
    if (!isShown())
        return {};
    for (const QString &name : KernelFiles::entries(m_devices)) {
        // The colon in the prefix keeps device "1-1" from taking "1-1.4:1.0", which belongs to
        // "1-1.4". The part after the last dot is the interface number, here "0", whatever the
        // configuration before it.
        if (name.startsWith(m_name + u':') && name.section(u'.', -1) == QString::number(interface))
            return m_devices + name;
    }
    return {};
}

std::optional<QString> UsbSysfsDevice::interfaceDriver(int interface) const {
    const QString directory = interfaceDirectory(interface);
    if (directory.isEmpty())
        return std::nullopt;
    // sysfs shows the bound driver as a symbolic link, so its text is read rather than followed.
    const QByteArray link = (directory + u"/driver"_s).toLocal8Bit();
    char target[PATH_MAX] = {};
    const ssize_t length = readlink(link.constData(), target, sizeof target - 1);
    // The interface folder exists but has no readable link: an empty string, kept apart from the
    // nullopt above.
    if (length <= 0)
        return QString();
    // readlink() adds no NUL, so its length bounds the text; a target ending in
    // "/drivers/ftdi_sio" gives "ftdi_sio".
    return QString::fromLocal8Bit(target, length).section(u'/', -1);
}
