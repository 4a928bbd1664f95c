// SPDX-License-Identifier: MIT
#include "usbsysfs.h"

#include <QByteArray>
#include <QStringList>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

const QString DevicesDirectory = QStringLiteral("/sys/bus/usb/devices");

// One attribute, without its trailing newline; empty when the file cannot be read.
QString attribute(const QString &directory, const char *name) {
    const QByteArray path = (directory + QLatin1Char('/') + QLatin1String(name)).toLocal8Bit();
    // The pointer closes the file on each return below, and does not call fclose when the open
    // failed.
    const std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.constData(), "r"),
                                                      &std::fclose);
    if (!file)
        return {};
    char text[256] = {};
    // Reads the first line alone, up to 255 bytes. An empty file gives the same empty result as
    // one that cannot be opened.
    if (!std::fgets(text, sizeof text, file.get()))
        return {};
    return QString::fromUtf8(text).trimmed();
}

// The entries of /sys/bus/usb/devices, or none.
QStringList deviceEntries() {
    QStringList names;
    const QByteArray path = DevicesDirectory.toLocal8Bit();
    const std::unique_ptr<DIR, int (*)(DIR *)> directory(opendir(path.constData()), &closedir);
    if (!directory)
        return names;
    // Skips "." and "..", which readdir also returns.
    while (const dirent *entry = readdir(directory.get()))
        if (entry->d_name[0] != '.')
            names.append(QString::fromLocal8Bit(entry->d_name));
    return names;
}

} // namespace

UsbSysfsDevice::UsbSysfsDevice(int bus, int address) {
    // Devices are named by their port path ("1-1.4"), interfaces by the device and
    // configuration and interface number ("1-1.4:1.0").
    for (const QString &name : deviceEntries()) {
        if (name.contains(QLatin1Char(':')))
            continue;
        const QString directory = DevicesDirectory + QLatin1Char('/') + name;
        // An attribute that cannot be read converts to 0. The address belongs to one plugging in:
        // a module plugged in again usually gets another, and must then be looked up anew.
        if (attribute(directory, "busnum").toInt() == bus &&
            attribute(directory, "devnum").toInt() == address) {
            m_directory = directory;
            return;
        }
    }
}

QString UsbSysfsDevice::product() const {
    return isShown() ? attribute(m_directory, "product") : QString();
}

std::optional<QString> UsbSysfsDevice::interfaceDriver(int interface) const {
    if (!isShown())
        return std::nullopt;
    // The last part of the path is the device's name, such as "1-1.4".
    const QString device = m_directory.section(QLatin1Char('/'), -1);
    for (const QString &name : deviceEntries()) {
        // For interface 0 this finds "1-1.4:1.0". The colon keeps out a device behind it, such as
        // "1-1.4.2:1.0", and the dot keeps interface 1 from matching one that ends in ".11".
        if (!name.startsWith(device + QLatin1Char(':')) ||
            !name.endsWith(QLatin1Char('.') + QString::number(interface)))
            continue;
        const QByteArray link =
            (DevicesDirectory + QLatin1Char('/') + name + QStringLiteral("/driver")).toLocal8Bit();
        char target[4096] = {};
        // readlink does not end the text with a zero, so the length is passed on below. It returns
        // -1 where there is no link, which here means that the interface exists but has no driver.
        const ssize_t length = readlink(link.constData(), target, sizeof target - 1);
        if (length <= 0)
            return QString();
        // The link points to the driver's directory, whose last part is the name: a target ending
        // in "drivers/ftdi_sio" gives "ftdi_sio".
        return QString::fromLocal8Bit(target, length).section(QLatin1Char('/'), -1);
    }
    return std::nullopt;
}
