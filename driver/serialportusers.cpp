// SPDX-License-Identifier: MIT
#include "serialportusers.h"

#include <QByteArray>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace SerialPortUsers {

namespace {

QByteArray local(const QString &path) {
    return path.toLocal8Bit();
}

// The names in a directory, without "." and ".."; none when it cannot be read.
QStringList entries(const QString &directory) {
    QStringList names;
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(local(directory).constData()),
                                                   &closedir);
    if (!dir)
        return names;
    while (const dirent *entry = readdir(dir.get()))
        if (entry->d_name[0] != '.')
            names.append(QString::fromLocal8Bit(entry->d_name));
    names.sort();
    return names;
}

// The first line of a file, without its newline; empty when it cannot be read.
QString firstLine(const QString &path) {
    const std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(local(path).constData(), "r"),
                                                      &std::fclose);
    if (!file)
        return {};
    char text[256] = {};
    if (!std::fgets(text, sizeof text, file.get()))
        return {};
    return QString::fromUtf8(text).trimmed();
}

bool isDirectory(const QString &path) {
    struct stat status {};
    return stat(local(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The directory of the interface in /sys/bus/usb/devices: the device is named by its port
// path ("1-1.4", found by its bus and device numbers), the interface by the device, its
// configuration and the interface number ("1-1.4:1.0").
QString interfaceDirectory(int bus, int address, int interface, const Roots &roots) {
    const QString devices = roots.sys + u"/bus/usb/devices/"_s;
    const QStringList names = entries(devices);
    for (const QString &device : names) {
        if (device.contains(QLatin1Char(':')))
            continue;
        if (firstLine(devices + device + u"/busnum"_s).toInt() != bus ||
            firstLine(devices + device + u"/devnum"_s).toInt() != address)
            continue;
        for (const QString &name : names) {
            if (name.startsWith(device + QLatin1Char(':')) &&
                name.section(QLatin1Char('.'), -1) == QString::number(interface))
                return devices + name;
        }
        return {};
    }
    return {};
}

} // namespace

QStringList portsOf(int bus, int address, int interface, const Roots &roots) {
    const QString directory = interfaceDirectory(bus, address, interface, roots);
    if (directory.isEmpty())
        return {};
    // A USB serial driver puts a port device under the interface with the tty below it
    // ("1-1:1.0/ttyUSB0/tty/ttyUSB0"); a driver of the tty layer's own puts it straight
    // below ("1-1:1.0/tty/ttyACM0").
    QStringList ttyDirectories{directory + u"/tty"_s};
    for (const QString &child : entries(directory))
        ttyDirectories.append(directory + QLatin1Char('/') + child + u"/tty"_s);
    QStringList ports;
    for (const QString &ttyDirectory : ttyDirectories) {
        if (!isDirectory(ttyDirectory))
            continue;
        for (const QString &tty : entries(ttyDirectory))
            ports.append(roots.dev + QLatin1Char('/') + tty);
    }
    return ports;
}

QList<User> usersOf(const QString &node, const Roots &roots) {
    struct stat port {};
    if (stat(local(node).constData(), &port) != 0)
        return {};
    QList<User> users;
    for (const QString &entry : entries(roots.proc)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        // Another user's descriptors cannot be listed: that process is not seen.
        const QString descriptors = roots.proc + QLatin1Char('/') + entry + u"/fd"_s;
        const bool holds = std::ranges::any_of(entries(descriptors), [&](const QString &fd) {
            struct stat file {};
            if (stat(local(descriptors + QLatin1Char('/') + fd).constData(), &file) != 0)
                return false;
            const bool sameFile = file.st_dev == port.st_dev && file.st_ino == port.st_ino;
            const bool sameDevice =
                S_ISCHR(file.st_mode) && S_ISCHR(port.st_mode) && file.st_rdev == port.st_rdev;
            return sameFile || sameDevice;
        });
        if (holds)
            users.append({firstLine(roots.proc + QLatin1Char('/') + entry + u"/comm"_s), pid});
    }
    std::ranges::sort(users, {}, &User::pid);
    return users;
}

} // namespace SerialPortUsers
