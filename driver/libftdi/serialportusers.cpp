// SPDX-License-Identifier: MIT
#include "serialportusers.h"

#include "usbsysfs.h"

#include <QByteArray>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace SerialPortUsers {

using KernelFiles::entries;
using KernelFiles::firstLine;

namespace {

QByteArray local(const QString &path) {
    return path.toLocal8Bit();
}

bool isDirectory(const QString &path) {
    struct stat status {};
    return stat(local(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

using Clock = std::chrono::steady_clock;

// A directory open for reading its entries, from a descriptor it takes over; closed with it.
class Directory {
public:
    explicit Directory(int descriptor)
        : m_dir(descriptor >= 0 ? fdopendir(descriptor) : nullptr, &closedir) {
        if (descriptor >= 0 && !m_dir)
            ::close(descriptor);
    }
    explicit operator bool() const { return m_dir != nullptr; }
    DIR *get() const { return m_dir.get(); }
    int descriptor() const { return dirfd(m_dir.get()); }

private:
    std::unique_ptr<DIR, int (*)(DIR *)> m_dir;
};

// The pid an entry of /proc names, or 0 for one that is no process ("self", "sys").
qint64 pidOf(const char *name) {
    qint64 pid = 0;
    for (const char *digit = name; *digit; ++digit) {
        if (*digit < '0' || *digit > '9' || pid > (LLONG_MAX - 9) / 10)
            return 0;
        pid = pid * 10 + (*digit - '0');
    }
    return pid;
}

// The path with its links resolved, or empty.
QByteArray resolved(const QByteArray &path) {
    const std::unique_ptr<char, void (*)(void *)> real(realpath(path.constData(), nullptr),
                                                       &std::free);
    return real ? QByteArray(real.get()) : QByteArray();
}

// "/dev/" for "/dev"; empty for no directory.
QByteArray directoryPrefix(const QByteArray &directory) {
    return directory.isEmpty() ? QByteArray() : directory + '/';
}

bool startsWith(std::string_view text, const QByteArray &prefix) {
    return !prefix.isEmpty() &&
           text.starts_with(std::string_view(prefix.constData(), std::size_t(prefix.size())));
}

// The port's node, and which link texts of a process's descriptors name it. The kernel shows
// an open file by the path it was opened at, with its links resolved ("/dev/ttyUSB0" for
// "/dev/serial/by-id/..."); only a name under /dev is looked up, where another node of the
// same device may be. Whatever else a descriptor names (a file on a file system that may
// not answer, a socket, a pipe) is never looked up.
class Port {
public:
    Port(const QString &node, const QString &dev)
        : m_node(local(node))
        , m_resolved(resolved(m_node))
        , m_dev(directoryPrefix(local(dev)))
        , m_resolvedDev(directoryPrefix(resolved(local(dev)))) {
        m_exists = stat(m_node.constData(), &m_status) == 0;
    }

    bool exists() const { return m_exists; }

    bool isNamedBy(std::string_view link) const {
        if (link == std::string_view(m_node.constData(), std::size_t(m_node.size())) ||
            link == std::string_view(m_resolved.constData(), std::size_t(m_resolved.size())))
            return true;
        if (!startsWith(link, m_dev) && !startsWith(link, m_resolvedDev))
            return false;
        struct stat file {};
        if (stat(std::string(link).c_str(), &file) != 0)
            return false;
        const bool sameFile = file.st_dev == m_status.st_dev && file.st_ino == m_status.st_ino;
        const bool sameDevice =
            S_ISCHR(file.st_mode) && S_ISCHR(m_status.st_mode) && file.st_rdev == m_status.st_rdev;
        return sameFile || sameDevice;
    }

private:
    QByteArray m_node;
    QByteArray m_resolved;
    QByteArray m_dev;
    QByteArray m_resolvedDev;
    struct stat m_status {};
    bool m_exists = false;
};

} // namespace

QStringList portsOf(int bus, int address, int interface, const Roots &roots) {
    const QString directory = UsbSysfsDevice(bus, address, roots.sys).interfaceDirectory(interface);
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

Scan usersOf(const QString &node, const Roots &roots, std::chrono::milliseconds deadline) {
    const Clock::time_point end = Clock::now() + deadline;
    Scan scan;
    const Port port(node, roots.dev);
    if (!port.exists())
        return scan;
    const int procDescriptor =
        ::open(local(roots.proc).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procDescriptor < 0)
        return scan;
    const Directory proc(procDescriptor);
    if (!proc)
        return scan;
    // In the order of their pids: a program started while the scan runs comes last.
    std::vector<qint64> pids;
    while (const dirent *entry = readdir(proc.get()))
        if (const qint64 pid = pidOf(entry->d_name); pid > 0)
            pids.push_back(pid);
    std::ranges::sort(pids);
    scan.processes = int(pids.size());

    char link[PATH_MAX + 1];
    for (const qint64 pid : pids) {
        if (Clock::now() >= end) {
            scan.complete = false;
            break;
        }
        // Another user's descriptors cannot be listed: that process is not seen.
        const QByteArray name = QByteArray::number(pid);
        const Directory descriptors(::openat(proc.descriptor(), (name + "/fd").constData(),
                                             O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        bool holds = false;
        bool cutShort = false;
        while (const dirent *entry = descriptors ? readdir(descriptors.get()) : nullptr) {
            if (entry->d_name[0] == '.')
                continue;
            if (Clock::now() >= end) {
                cutShort = true;
                break;
            }
            const ssize_t length =
                readlinkat(descriptors.descriptor(), entry->d_name, link, sizeof link);
            // A link that does not fit names no node of ours.
            if (length <= 0 || std::size_t(length) >= sizeof link)
                continue;
            if (port.isNamedBy(std::string_view(link, std::size_t(length)))) {
                holds = true;
                break;
            }
        }
        if (cutShort) {
            scan.complete = false;
            break;
        }
        ++scan.processesLookedAt;
        if (holds)
            scan.users.append(
                {firstLine(roots.proc + QLatin1Char('/') + QString::fromLatin1(name) + u"/comm"_s),
                 pid});
    }
    return scan;
}

} // namespace SerialPortUsers
