// SPDX-License-Identifier: MIT
// Who holds the serial port, where a holder is a real process that names it in another way
// than the panel does: through a link, in a chroot, in a container (a mount namespace of its
// own, made with unshare), through a node made with mknod; a container's own device under the
// port's name that is none of it; a FUSE file system under /dev/shm that has stopped
// answering; and a holder started last behind 2,000 busy processes. Each row looks at a /proc
// of the test's own: the test process's mount table and the row's processes only.
//
// The test runs in a mount namespace of its own (as root; else in a user namespace, where
// the kernel allows one), so that its mounts stay its own; rows that need what the machine
// does not allow skip and say why.

#include "driver/libftdi/serialportusers.h"
#include "fakes/stallingfilesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(SerialPortUsers::User)

namespace SerialPortUsers {
// For QCOMPARE's message: "sh (pid 812)".
char *toString(const User &user) {
    return QTest::toString(u"%1 (pid %2)"_s.arg(user.program).arg(user.pid));
}
} // namespace SerialPortUsers

namespace {

enum class Holder {
    ThroughLink,
    DeletedName,
    Chroot,
    ContainerOtherName,
    MknodNode,
    ContainerOwnDevice,
    StalledFuse,
};

// What a row may need of the machine (FUSE: the row asks for itself).
enum Need { Nothing = 0, Mounts = 1, Root = 2 };

// How long a look may take before the row calls it a wait: far beyond the scan's own deadline
// (which a look that waits for a file system never reaches), far below a stalled one.
constexpr std::chrono::seconds Waits{10};

// A holder: a shell that opens the file as descriptor 3, says so and waits.
class HolderProcess {
public:
    // `before`: shell commands first (mounts in a namespace of its own); `prefix`: what
    // the shell runs under (unshare).
    HolderProcess(const QString &file, const QString &before = {}, const QStringList &prefix = {}) {
        const QString script = (before.isEmpty() ? QString() : before + u" && "_s) +
                               u"exec 3<\"$0\" && echo ready && exec sleep 1000"_s;
        QStringList arguments = prefix + QStringList{u"sh"_s, u"-c"_s, script, file};
        const QString program = arguments.takeFirst();
        m_process.start(program, arguments);
        m_ready = m_process.waitForReadyRead(10000) && m_process.readLine() == "ready\n";
        if (!m_ready)
            m_error = QString::fromLocal8Bit(m_process.readAllStandardError());
    }
    ~HolderProcess() {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    bool m_ready = false;
    QString m_error;
};

// A /proc of the test's own: "self" (the test process, for its mount table) and the given
// processes, each a link to its entry in the machine's /proc.
class OwnProc {
public:
    bool add(qint64 pid) {
        return QFile::link(u"/proc/%1"_s.arg(pid), m_directory.filePath(QString::number(pid)));
    }
    bool isValid() {
        return m_directory.isValid() && QFile::link(u"/proc/self"_s, path(u"self"_s));
    }
    QString path(const QString &name = {}) const {
        return name.isEmpty() ? m_directory.path() : m_directory.filePath(name);
    }

private:
    QTemporaryDir m_directory;
};

// A scan that may wait is asked in a thread of its own, so that the row can fail instead.
std::optional<SerialPortUsers::Scan> scanWithin(const QString &node,
                                                const SerialPortUsers::Roots &roots) {
    auto scan = std::async(std::launch::async,
                           [node, roots] { return SerialPortUsers::usersOf(node, roots); });
    if (scan.wait_for(Waits) != std::future_status::ready) {
        // The thread waits in the kernel until the file system's process is gone.
        static std::future<SerialPortUsers::Scan> stuck;
        stuck = std::move(scan);
        return std::nullopt;
    }
    return scan.get();
}

// Writes a fake process of /proc: its start time (in clock ticks since boot, as the kernel
// counts in field 22 of stat) and descriptors naming `files`.
bool fakeProcess(const QString &proc, qint64 pid, unsigned long long started,
                 const QStringList &files) {
    const QString directory = proc + u'/' + QString::number(pid);
    if (!QDir().mkpath(directory + u"/fd"_s))
        return false;
    QFile stat(directory + u"/stat"_s);
    // pid (comm) state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt
    // utime stime cutime cstime priority nice threads itrealvalue starttime ...
    if (!stat.open(QIODevice::WriteOnly) ||
        stat.write(u"%1 (busy (1)) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 %2 0 0\n"_s.arg(pid)
                       .arg(started)
                       .toUtf8()) <= 0)
        return false;
    QFile comm(directory + u"/comm"_s);
    if (!comm.open(QIODevice::WriteOnly) ||
        comm.write(files.size() == 2 ? "holder\n" : "busy\n") <= 0)
        return false;
    for (int index = 0; index < files.size(); ++index)
        if (symlink(QFile::encodeName(files.at(index)).constData(),
                    QFile::encodeName(directory + u"/fd/"_s + QString::number(index + 3))
                        .constData()) != 0)
            return false;
    return true;
}

// Makes this process's mount namespace its own, so that the rows' mounts never reach the
// machine's (as a normal user inside a user namespace, where the kernel allows one): why it
// could not, or empty. Done before main(), while the process has one thread, as unshare()
// needs for a user namespace.
QString ownNamespace(bool root) {
    if (root) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return u"no mount namespace of the test's own: %1"_s.arg(qt_error_string());
        return {};
    }
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return u"no user namespace for a normal user: %1"_s.arg(qt_error_string());
    const auto write = [](const char *path, const QByteArray &text) {
        QFile file(QString::fromLatin1(path));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    if (!write("/proc/self/setgroups", "deny") ||
        !write("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
        !write("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1") ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return u"no mounts in a user namespace: %1"_s.arg(qt_error_string());
    return {};
}

// Whether the test runs as root (inside a user namespace of its own it is root too).
const bool RunAsRoot = geteuid() == 0;
const QString OwnNamespace = ownNamespace(RunAsRoot);

} // namespace

Q_DECLARE_METATYPE(Holder)

class tst_SerialPortHolders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void holders_data();
    void holders();
    void startedLast_data();
    void startedLast();

private:
    // What this machine does not allow, or empty.
    QString missing(int needs) const;

    bool m_root = false;
    // Why the test could not have mounts of its own, or empty.
    QString m_noMounts;
};

void tst_SerialPortHolders::initTestCase() {
    m_root = RunAsRoot;
    m_noMounts = OwnNamespace;
}

QString tst_SerialPortHolders::missing(int needs) const {
    if ((needs & Root) && !m_root)
        return u"needs root (mknod of a character device)"_s;
    if ((needs & Mounts) && !m_noMounts.isEmpty())
        return m_noMounts;
    return {};
}

void tst_SerialPortHolders::holders_data() {
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<int>("needs");
    QTest::addColumn<bool>("holds");
    QTest::newRow("the node, through a link to it") << Holder::ThroughLink << int(Nothing) << true;
    QTest::newRow("the node, through a name removed since")
        << Holder::DeletedName << int(Nothing) << true;
    QTest::newRow("in a chroot with /dev bind-mounted") << Holder::Chroot << int(Mounts) << true;
    QTest::newRow("in a container, the port under another name")
        << Holder::ContainerOtherName << int(Mounts) << true;
    QTest::newRow("a node of the same device made with mknod")
        << Holder::MknodNode << int(Mounts | Root) << true;
    QTest::newRow("in a container, its own device under the port's name")
        << Holder::ContainerOwnDevice << int(Mounts) << false;
    QTest::newRow("a stalled FUSE file system under /dev/shm")
        << Holder::StalledFuse << int(Nothing) << false;
}

void tst_SerialPortHolders::holders() {
    QFETCH(Holder, holder);
    QFETCH(int, needs);
    QFETCH(bool, holds);
    if (const QString why = missing(needs); !why.isEmpty())
        QSKIP(qPrintable(why));

    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    const QString root = tree.path();
    // A file system of the test's own where it has one, which may hold device nodes.
    if (m_noMounts.isEmpty())
        QVERIFY2(mount("none", QFile::encodeName(root).constData(), "tmpfs", 0, nullptr) == 0,
                 qPrintable(qt_error_string()));
    const auto unmount = qScopeGuard([&] {
        if (m_noMounts.isEmpty())
            umount2(QFile::encodeName(root).constData(), MNT_DETACH);
    });
    QVERIFY(QDir().mkpath(root + u"/dev"_s));
    const QString node = root + u"/dev/ttyUSB0"_s;
    if (holder == Holder::MknodNode) {
        // /dev/full's device, which no other process of this /proc has open.
        QVERIFY2(mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0,
                 qPrintable(qt_error_string()));
    } else {
        QFile file(node);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    OwnProc proc;
    QVERIFY(proc.isValid());

    std::unique_ptr<HolderProcess> process;
    std::unique_ptr<StallingFileSystem> fileSystem;
    qint64 pid = 0;
    switch (holder) {
    case Holder::ThroughLink:
        QVERIFY(QDir().mkpath(root + u"/dev/serial/by-id"_s));
        QVERIFY(QFile::link(node, root + u"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"_s));
        process = std::make_unique<HolderProcess>(
            root + u"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"_s);
        break;
    case Holder::DeletedName:
        // Another name of the node that is gone while the holder has it open, as a node that
        // udev removes and makes anew.
        QVERIFY(::link(QFile::encodeName(node).constData(),
                       QFile::encodeName(root + u"/dev/ttyUSB0.old"_s).constData()) == 0);
        process = std::make_unique<HolderProcess>(root + u"/dev/ttyUSB0.old"_s);
        QVERIFY(QFile::remove(root + u"/dev/ttyUSB0.old"_s));
        break;
    case Holder::Chroot:
        // schroot and sbuild bind /dev into the chroot; its programs name it from there.
        QVERIFY(QDir().mkpath(root + u"/chroot/dev"_s));
        QVERIFY2(mount(QFile::encodeName(root + u"/dev"_s).constData(),
                       QFile::encodeName(root + u"/chroot/dev"_s).constData(), nullptr, MS_BIND,
                       nullptr) == 0,
                 qPrintable(qt_error_string()));
        process = std::make_unique<HolderProcess>(root + u"/chroot/dev/ttyUSB0"_s);
        break;
    case Holder::ContainerOtherName:
        // Its own /dev, the port bound into it as ttyS0.
        QVERIFY(QDir().mkpath(root + u"/container/dev"_s));
        process = std::make_unique<HolderProcess>(
            root + u"/container/dev/ttyS0"_s,
            u"mount -t tmpfs none \"%1/container/dev\" && touch \"$0\" && "
            "mount --bind \"%2\" \"$0\""_s.arg(root, node),
            QStringList{u"unshare"_s, u"-m"_s});
        break;
    case Holder::MknodNode:
        QVERIFY(QDir().mkpath(root + u"/home"_s));
        QVERIFY(mknod(QFile::encodeName(root + u"/home/node"_s).constData(), S_IFCHR | 0600,
                      makedev(1, 7)) == 0);
        process = std::make_unique<HolderProcess>(root + u"/home/node"_s);
        break;
    case Holder::ContainerOwnDevice:
        // A /dev of its own over the panel's folder, with a ttyUSB0 of its own.
        process = std::make_unique<HolderProcess>(
            node, u"mount -t tmpfs none \"%1/dev\" && touch \"$0\""_s.arg(root),
            QStringList{u"unshare"_s, u"-m"_s});
        break;
    case Holder::StalledFuse: {
        const QString shm = u"/dev/shm"_s;
        if (!QFileInfo(shm).isDir() || access("/dev/shm", W_OK) != 0)
            QSKIP("needs a writable /dev/shm");
        fileSystem = std::make_unique<StallingFileSystem>(shm);
        if (const QString why = fileSystem->unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        pid = fileSystem->holder();
        break;
    }
    }
    if (process) {
        QVERIFY2(process->isReady(), qPrintable(process->error()));
        pid = process->pid();
    }
    QVERIFY(pid > 0);
    QVERIFY(proc.add(pid));

    // The machine's /dev, where the FUSE file system is.
    const QString dev = holder == Holder::StalledFuse ? u"/dev"_s : root + u"/dev"_s;
    const SerialPortUsers::Roots roots{root + u"/sys"_s, proc.path(), dev};
    const std::optional<SerialPortUsers::Scan> scan = scanWithin(node, roots);
    QVERIFY2(scan, "the look waited for a file system that does not answer");
    QVERIFY(scan->complete);
    QCOMPARE(scan->processesLookedAt, 1);
    QCOMPARE(scan->users.size(), holds ? 1 : 0);
    if (holds)
        QCOMPARE(scan->users.first().pid, pid);
}

void tst_SerialPortHolders::startedLast_data() {
    QTest::addColumn<qint64>("pid");
    QTest::newRow("the highest pid") << qint64(90000);
    QTest::newRow("the pids wrapped around: the lowest") << qint64(300);
}

void tst_SerialPortHolders::startedLast() {
    // 2,000 processes of 50 descriptors each, every one naming a file of its own, and the
    // holder, started last. Looked at newest first, it is found at once, however short the
    // machine's speed cuts the look.
    QFETCH(qint64, pid);
    constexpr int Busy = 2000;
    constexpr int FilesEach = 50;
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    const QString root = tree.path();
    const QString proc = root + u"/proc"_s;
    QVERIFY(QDir().mkpath(root + u"/dev"_s));
    const QString node = root + u"/dev/ttyUSB0"_s;
    {
        QFile file(node);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    for (int process = 0; process < Busy; ++process) {
        QStringList files;
        for (int file = 0; file < FilesEach; ++file)
            files.append(u"%1/home/%2/file%3"_s.arg(root).arg(process).arg(file));
        QVERIFY(fakeProcess(proc, 1000 + process, 100 + process, files));
    }
    QVERIFY(fakeProcess(proc, pid, 100 + Busy, {root + u"/home/notes"_s, node}));
    // The test process's own mount table.
    QVERIFY(QFile::link(u"/proc/self"_s, proc + u"/self"_s));

    const SerialPortUsers::Scan scan =
        SerialPortUsers::usersOf(node, {root + u"/sys"_s, proc, root + u"/dev"_s});
    QCOMPARE(scan.processes, Busy + 1);
    QVERIFY2(scan.processesLookedAt >= 1, "not one process looked at within the deadline");
    QCOMPARE(scan.users, (QList<SerialPortUsers::User>{{u"holder"_s, pid}}));
}

QTEST_GUILESS_MAIN(tst_SerialPortHolders)
#include "tst_serialportholders.moc"
