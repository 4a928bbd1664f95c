// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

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

// How long usersOf() looks at most, so that "öffnen" answers within about a second on any
// machine: a look at 100,000 descriptors takes about a fifth of that on two cores.
constexpr std::chrono::milliseconds ScanDeadline{300};

// What a scan of /proc found.
struct Scan {
    // The processes, in the order of their pids, that have the node open.
    QList<User> users;
    // Whether every process was looked at; false when the deadline cut the scan short.
    bool complete = true;
    // The processes looked at, and those that /proc listed.
    int processesLookedAt = 0;
    int processes = 0;
};

// The device nodes ("/dev/ttyUSB0", under roots.dev) of the ttys that a driver made for
// interface `interface` of the USB device at this bus number and device address; none when
// no driver with a tty is bound to it or sysfs does not show the device.
QStringList portsOf(int bus, int address, int interface, const Roots &roots = {});

// The processes that have the node open, under whatever name and in whatever mount
// namespace: a descriptor of the same character device (or of the same file, for a node that
// is none). The newest processes are looked at first, in threads of their own, until the
// deadline has passed.
//
// Nothing is looked up that may wait: which file system a descriptor's file is on comes
// from its fdinfo (mnt_id) and the process's mount table (roots.proc/<pid>/mountinfo), and
// only a file on a local one is asked for its attributes, through the descriptor's own link
// (which leads to the file without a lookup on any file system on its way), never one of FUSE
// or a network file system, which may not answer. In this process's mount namespace a link
// text that names the node is enough, and the verdicts are kept per text; in another
// namespace (a container) the text means nothing here and is never compared.
Scan usersOf(const QString &node, const Roots &roots = {},
             std::chrono::milliseconds deadline = ScanDeadline);

} // namespace SerialPortUsers
