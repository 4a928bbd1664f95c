// SPDX-License-Identifier: MIT
#include "serialportusers.h"

#include "mounttable.h"
#include "usbsysfs.h"

#include <QByteArray>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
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

// A descriptor of its own, closed with it.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1)
        : m_descriptor(descriptor) {}
    ~Descriptor() {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_descriptor; }
    explicit operator bool() const { return m_descriptor >= 0; }

private:
    int m_descriptor;
};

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

// The text of a link relative to a directory, empty when it cannot be read or is too long.
std::string linkText(int directory, const char *name) {
    char text[PATH_MAX + 1];
    const ssize_t length = readlinkat(directory, name, text, sizeof text);
    if (length <= 0 || std::size_t(length) >= sizeof text)
        return {};
    return std::string(text, std::size_t(length));
}

// A small file's text relative to a directory (fdinfo, stat), empty when it cannot be read.
std::string smallFile(int directory, const char *name) {
    const Descriptor file(::openat(directory, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file)
        return {};
    char text[1024];
    const ssize_t length = ::read(file.get(), text, sizeof text - 1);
    return length > 0 ? std::string(text, std::size_t(length)) : std::string();
}

// The number after "name:" on a line of the text ("mnt_id:\t25"), or -1.
long long fieldOf(std::string_view text, std::string_view name) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ':')
            continue;
        line.remove_prefix(name.size() + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        long long value = -1;
        std::from_chars(line.data(), line.data() + line.size(), value);
        return value;
    }
    return -1;
}

// When the process started, in clock ticks since boot (field 22 of /proc/<pid>/stat); 0
// when not known.
unsigned long long startTime(int proc, const QByteArray &pid) {
    const std::string stat = smallFile(proc, (pid + "/stat").constData());
    // The program's name, in parentheses, may hold spaces and parentheses itself.
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos)
        return 0;
    std::string_view rest = std::string_view(stat).substr(name + 1);
    // Field 3 (the state) follows the name; the start time is field 22.
    for (int field = 3; field < 22; ++field) {
        const std::size_t space = rest.find(' ', 1);
        if (space == std::string_view::npos)
            return 0;
        rest.remove_prefix(space);
    }
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    unsigned long long ticks = 0;
    std::from_chars(rest.data(), rest.data() + rest.size(), ticks);
    return ticks;
}

// How many threads look: one per processor this process may run on, a few at most, and one
// for a handful of processes.
std::size_t threadsFor(std::size_t processes) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int usable = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    constexpr std::size_t MostThreads = 4;
    constexpr std::size_t ProcessesEach = 64;
    return std::clamp<std::size_t>(
        std::min({std::size_t(std::max(usable, 1)), MostThreads, processes / ProcessesEach}), 1,
        MostThreads);
}

// The port's node: its names here, and its device.
class Port {
public:
    Port(const QString &node, const MountTable &mounts)
        : m_node(local(node).toStdString()) {
        const QByteArray real = resolved(local(node));
        m_resolved = real.toStdString();
        // The node is the panel's own, under /dev; it is looked up all the same only where
        // the mount table (when there is one) shows it on a local mount.
        m_exists = (mounts.isEmpty() || mounts.isOnLocalMount(m_resolved)) &&
                   stat(m_node.c_str(), &m_status) == 0;
    }

    bool exists() const { return m_exists; }
    // Whether the link text is one of the node's own names here.
    bool isNamed(std::string_view text) const { return text == m_node || text == m_resolved; }
    // Whether a file with these attributes is the port: the same character device, or the
    // very file.
    bool is(const struct stat &file) const {
        const bool sameFile = file.st_dev == m_status.st_dev && file.st_ino == m_status.st_ino;
        const bool sameDevice =
            S_ISCHR(file.st_mode) && S_ISCHR(m_status.st_mode) && file.st_rdev == m_status.st_rdev;
        return sameFile || sameDevice;
    }

private:
    std::string m_node;
    std::string m_resolved;
    struct stat m_status {};
    bool m_exists = false;
};

struct Process {
    qint64 pid = 0;
    unsigned long long started = 0;
    QByteArray name;
};

// What the threads of one look share.
class Look {
public:
    Look(const Port &port, const MountTable &ownMounts, int proc, std::vector<Process> processes,
         Clock::time_point end)
        : m_port(port)
        , m_ownMounts(ownMounts)
        , m_proc(proc)
        , m_processes(std::move(processes))
        , m_end(end)
        , m_lookedAt(m_processes.size(), 0)
        , m_holds(m_processes.size(), 0) {
        m_ownNamespace = linkText(m_proc, "self/ns/mnt");
    }

    // Takes the processes one by one, newest first, until none is left or the time is up.
    void run() {
        std::unordered_map<std::string, bool> verdicts;
        for (;;) {
            const std::size_t index = m_next.fetch_add(1);
            if (index >= m_processes.size() || Clock::now() >= m_end)
                return;
            bool holds = false;
            if (!lookAt(m_processes[index], verdicts, holds))
                return;
            m_holds[index] = holds;
            m_lookedAt[index] = 1;
        }
    }

    int lookedAt() const { return int(std::count(m_lookedAt.begin(), m_lookedAt.end(), 1)); }
    const std::vector<Process> &processes() const { return m_processes; }
    bool holds(std::size_t index) const { return m_holds[index] != 0; }

private:
    MountTable mountTableOf(const QByteArray &process) const {
        const std::string text = smallFileWhole(process + "/mountinfo");
        return MountTable(QByteArray(text.data(), qsizetype(text.size())));
    }

    std::string smallFileWhole(const QByteArray &name) const {
        const Descriptor file(::openat(m_proc, name.constData(), O_RDONLY | O_CLOEXEC));
        std::string text;
        if (!file)
            return text;
        char buffer[16384];
        for (;;) {
            const ssize_t length = ::read(file.get(), buffer, sizeof buffer);
            if (length <= 0)
                return text;
            text.append(buffer, std::size_t(length));
        }
    }

    // The mount table of another namespace, read from the first of its processes seen.
    std::shared_ptr<const MountTable> mountsOf(const std::string &space, const QByteArray &pid) {
        {
            const std::lock_guard lock(m_mutex);
            if (const auto known = m_namespaces.find(space); known != m_namespaces.end())
                return known->second;
        }
        auto table = std::make_shared<const MountTable>(mountTableOf(pid));
        const std::lock_guard lock(m_mutex);
        return m_namespaces.emplace(space, std::move(table)).first->second;
    }

    // Whether a descriptor of a process in this namespace is the port: its text names the
    // node, or its own link leads to the node's device on a local mount. The verdicts are
    // kept per text (a deleted file's text names no file for good).
    bool namesPort(const std::string &text, int descriptors, int infos, const char *name,
                   std::unordered_map<std::string, bool> &verdicts) {
        if (m_port.isNamed(text))
            return true;
        // Sockets, pipes and the like ("socket:[4711]") are no files of a mount.
        if (!text.starts_with('/'))
            return false;
        const bool deleted = text.ends_with(" (deleted)");
        if (!deleted)
            if (const auto known = verdicts.find(text); known != verdicts.end())
                return known->second;
        const bool is = isPort(descriptors, infos, name, m_ownMounts);
        if (!deleted)
            verdicts.emplace(text, is);
        return is;
    }

    // Whether a descriptor is the port: its own link, followed only where the descriptor's
    // mount (fdinfo's mnt_id, in the process's mount table) is local. Following it looks
    // nothing up on the way: it leads to the file itself, whatever its name.
    bool isPort(int descriptors, int infos, const char *name, const MountTable &mounts) {
        const std::string info = smallFile(infos, name);
        const long long mount = fieldOf(info, "mnt_id");
        if (mount < 0 || mount > INT_MAX || !mounts.isLocal(int(mount)))
            return false;
        struct stat file {};
        return fstatat(descriptors, name, &file, 0) == 0 && m_port.is(file);
    }

    // Looks at a process's descriptors; false when the time ran out before the last.
    bool lookAt(const Process &process, std::unordered_map<std::string, bool> &verdicts,
                bool &holds) {
        // Another user's descriptors cannot be listed: that process is not seen.
        const Directory descriptors(::openat(m_proc, (process.name + "/fd").constData(),
                                             O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!descriptors)
            return true;
        const Descriptor infos(::openat(m_proc, (process.name + "/fdinfo").constData(),
                                        O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const std::string space = linkText(m_proc, (process.name + "/ns/mnt").constData());
        const bool elsewhere = !space.empty() && !m_ownNamespace.empty() && space != m_ownNamespace;
        const std::shared_ptr<const MountTable> mounts =
            elsewhere ? mountsOf(space, process.name) : nullptr;
        while (const dirent *entry = readdir(descriptors.get())) {
            if (entry->d_name[0] == '.')
                continue;
            if (Clock::now() >= m_end)
                return false;
            const std::string text = linkText(descriptors.descriptor(), entry->d_name);
            if (text.empty())
                continue;
            // In another namespace (a container) the text means nothing here.
            const bool port =
                elsewhere ? text.starts_with('/') && isPort(descriptors.descriptor(), infos.get(),
                                                            entry->d_name, *mounts)
                          : namesPort(text, descriptors.descriptor(), infos.get(), entry->d_name,
                                      verdicts);
            if (port) {
                holds = true;
                return true;
            }
        }
        return true;
    }

    const Port &m_port;
    const MountTable &m_ownMounts;
    const int m_proc;
    const std::vector<Process> m_processes;
    const Clock::time_point m_end;
    std::string m_ownNamespace;
    std::atomic<std::size_t> m_next{0};
    // Written by the thread that took the process; read once all have ended.
    std::vector<char> m_lookedAt;
    std::vector<char> m_holds;
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const MountTable>> m_namespaces;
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
    const int procDescriptor =
        ::open(local(roots.proc).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procDescriptor < 0)
        return scan;
    const Directory proc(procDescriptor);
    if (!proc)
        return scan;
    const MountTable ownMounts = MountTable::readOwn(local(roots.proc));
    const Port port(node, ownMounts);
    if (!port.exists())
        return scan;

    // The newest first: a program started just before "öffnen" is the likeliest to be
    // looked at when the look is cut short.
    std::vector<Process> processes;
    while (const dirent *entry = readdir(proc.get()))
        if (const qint64 pid = pidOf(entry->d_name); pid > 0)
            processes.push_back({pid, 0, QByteArray(entry->d_name)});
    // A /proc too slow to tell every start time in time leaves the rest in the order of
    // their pids, the newest of those first.
    for (Process &process : processes) {
        if (Clock::now() >= end)
            break;
        process.started = startTime(proc.descriptor(), process.name);
    }
    std::ranges::sort(processes, [](const Process &left, const Process &right) {
        return left.started != right.started ? left.started > right.started : left.pid > right.pid;
    });
    scan.processes = int(processes.size());

    Look look(port, ownMounts, proc.descriptor(), std::move(processes), end);
    const std::size_t threads = threadsFor(look.processes().size());
    std::vector<std::thread> others;
    // A machine at its limit of threads leaves the look to fewer.
    try {
        for (std::size_t thread = 1; thread < threads; ++thread)
            others.emplace_back([&look] { look.run(); });
    } catch (const std::system_error &) {
    }
    look.run();
    for (std::thread &thread : others)
        thread.join();

    scan.processesLookedAt = look.lookedAt();
    scan.complete = scan.processesLookedAt == scan.processes;
    for (std::size_t index = 0; index < look.processes().size(); ++index) {
        const Process &process = look.processes()[index];
        if (look.holds(index))
            scan.users.append({firstLine(roots.proc + QLatin1Char('/') +
                                         QString::fromLatin1(process.name) + u"/comm"_s),
                               process.pid});
    }
    std::ranges::sort(scan.users, {}, &User::pid);
    return scan;
}

} // namespace SerialPortUsers
