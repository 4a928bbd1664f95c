// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Who has the serial port of a USB interface open. The kernel's serial driver (ftdi_sio) makes
// a tty for each interface it is bound to; sysfs shows which, and /proc/<pid>/fd which
// processes hold its node. Only processes whose /proc entries this user may read are seen
// (not another user's, unless run as root). Linux only; reading only.
namespace SerialPortUsers {

// Where the system's trees are; a test gives a tree of its own.
struct Roots {
    QString sys = QStringLiteral("/sys");
    QString proc = QStringLiteral("/proc");
    QString dev = QStringLiteral("/dev");
};

struct User {
    QString program; // /proc/<pid>/comm
    qint64 pid = 0;

    friend bool operator==(const User &, const User &) = default;
};

// The device nodes ("/dev/ttyUSB0", under roots.dev) of the ttys that a driver made for
// interface `interface` of the USB device at this bus number and device address; none when
// no driver with a tty is bound to it or sysfs does not show the device.
QStringList portsOf(int bus, int address, int interface, const Roots &roots = {});

// The processes, in the order of their pids, that have the node open: a descriptor that is
// the same file, or the same character device.
QList<User> usersOf(const QString &node, const Roots &roots = {});

} // namespace SerialPortUsers
