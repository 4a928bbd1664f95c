// SPDX-License-Identifier: MIT
// Finding the serial port of a USB interface in sysfs and the processes that have it open in
// /proc, on trees of files made to look like the kernel's, and in this process's own /proc.

#include "driver/libftdi/serialportusers.h"
#include "faketree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

using namespace Qt::StringLiterals;

// Checks the two lookups that lead from a USB interface to the programs using it: portsOf turns
// bus, address and interface into device nodes, and usersOf turns a node into the processes that
// hold it open. Most cases describe a small file tree as strings, build it as a FakeTree and point
// the lookups at it through roots(). One test uses the real /proc and descriptors of its own
// process instead. The last one limits the time of a scan and checks what the result says about
// its progress.
Q_DECLARE_METATYPE(SerialPortUsers::User)

namespace SerialPortUsers {
// For QCOMPARE's message: "minicom (pid 812)".
char *toString(const User &user) {
    // QCOMPARE finds this overload through the namespace of User, so it has to stay there. The
    // returned array is allocated by QTest::toString, and QCOMPARE frees it.
    return QTest::toString(u"%1 (pid %2)"_s.arg(user.program).arg(user.pid));
}
} // namespace SerialPortUsers

namespace {

// The trees of the system for a fake one.
SerialPortUsers::Roots roots(const FakeTree &tree) {
    // The values are matched by position and look alike to the compiler, so sysfs, /proc and /dev
    // must stay in this order.
    return {tree.absolute(u"sys"_s), tree.absolute(u"proc"_s), tree.absolute(u"dev"_s)};
}

// The mount table of the scanning process (proc/self/mountinfo) for a fake tree, and the
// fdinfo of each descriptor of `lines` that names a file (its mnt_id): the root on a local
// disk, then each of `mounts` ("fuse home": a file system of that type on the tree's folder).
bool writeMounts(const FakeTree &tree, const QStringList &lines, const QStringList &mounts) {
    QString text = u"1 0 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"_s;
    QStringList points{u"/"_s};
    for (const QString &mount : mounts) {
        const QString point = tree.absolute(mount.section(u' ', 1));
        points.append(point);
        text += u"%1 1 0:%1 / %2 rw - %3 none rw\n"_s.arg(points.size())
                    .arg(QString(point).replace(u' ', u"\\040"_s), mount.section(u' ', 0, 0));
    }
    if (!QDir().mkpath(tree.absolute(u"proc/self"_s)))
        return false;
    QFile mountinfo(tree.absolute(u"proc/self/mountinfo"_s));
    if (!mountinfo.open(QIODevice::WriteOnly) || mountinfo.write(text.toUtf8()) <= 0)
        return false;
    // The mount a file is on: the last one at the longest mount point its path starts with.
    static const QRegularExpression descriptor(u"^proc/([^/]+)/fd/(\\d+)->/(.*)$"_s);
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = descriptor.match(line);
        if (!match.hasMatch())
            continue;
        const QString file = tree.absolute(match.captured(3));
        int id = 1;
        qsizetype longest = 0;
        for (int index = 1; index < points.size(); ++index)
            if (file.startsWith(points.at(index) + u'/') && points.at(index).size() >= longest) {
                id = index + 1;
                longest = points.at(index).size();
            }
        const QString directory = tree.absolute(u"proc/%1/fdinfo"_s.arg(match.captured(1)));
        QFile info(directory + u'/' + match.captured(2));
        if (!QDir().mkpath(directory) || !info.open(QIODevice::WriteOnly) ||
            info.write(u"pos:\t0\nflags:\t0100002\nmnt_id:\t%1\n"_s.arg(id).toUtf8()) <= 0)
            return false;
    }
    return true;
}

// An FT232R at bus 1, device 2 on port 1-1, its interface bound to ftdi_sio with ttyUSB0.
const QStringList Ft232rOnPort1 = {
    u"sys/bus/usb/devices/1-1/busnum=1"_s,
    u"sys/bus/usb/devices/1-1/devnum=2"_s,
    u"sys/bus/usb/devices/1-1:1.0/ttyUSB0/tty/ttyUSB0/dev=188:0"_s,
    u"dev/ttyUSB0="_s,
};

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and _data at its end;
// usersOfInThisProcess has none and runs once.
class tst_SerialPortUsers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void portsOf_data();
    void portsOf();
    void usersOf_data();
    void usersOf();
    void usersOfInThisProcess();
    void deadline_data();
    void deadline();
};

void tst_SerialPortUsers::portsOf_data() {
    // In a tree, path=text is a file with that text, path->target a link, and a path ending in a
    // slash a folder.
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<int>("bus");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("interface");
    QTest::addColumn<QStringList>("ports");

    QTest::newRow("ftdi_sio's port") << Ft232rOnPort1 << 1 << 2 << 0 << QStringList{u"ttyUSB0"_s};
    // This row and the next two change one number each from the matching 1, 2, 0. A single
    // mismatch has to give an empty list, not the nearest port.
    QTest::newRow("another device address") << Ft232rOnPort1 << 1 << 3 << 0 << QStringList{};
    QTest::newRow("another bus") << Ft232rOnPort1 << 2 << 2 << 0 << QStringList{};
    QTest::newRow("another interface") << Ft232rOnPort1 << 1 << 2 << 1 << QStringList{};
    // The node exists under dev, but nothing in sysfs ties it to a USB device, so it must not be
    // guessed from its name.
    QTest::newRow("no sysfs") << QStringList{u"dev/ttyUSB0="_s} << 1 << 2 << 0 << QStringList{};
    QTest::newRow("claimed through usbfs: no tty")
        << QStringList{u"sys/bus/usb/devices/1-1/busnum=1"_s, u"sys/bus/usb/devices/1-1/devnum=2"_s,
                       u"sys/bus/usb/devices/1-1:1.0/driver->/sys/bus/usb/drivers/usbfs"_s,
                       u"sys/bus/usb/drivers/usbfs/"_s}
        << 1 << 2 << 0 << QStringList{};
    // A dual-channel chip: one tty per interface.
    const QStringList dual = {
        u"sys/bus/usb/devices/1-1/busnum=1"_s,
        u"sys/bus/usb/devices/1-1/devnum=2"_s,
        u"sys/bus/usb/devices/1-1:1.0/ttyUSB0/tty/ttyUSB0/dev=188:0"_s,
        u"sys/bus/usb/devices/1-1:1.1/ttyUSB1/tty/ttyUSB1/dev=188:1"_s,
    };
    // The number after the last dot of the folder name selects the channel: interface 0 is 1-1:1.0
    // with ttyUSB0, interface 1 is 1-1:1.1 with ttyUSB1.
    QTest::newRow("first channel of two") << dual << 1 << 2 << 0 << QStringList{u"ttyUSB0"_s};
    QTest::newRow("second channel of two") << dual << 1 << 2 << 1 << QStringList{u"ttyUSB1"_s};
    // Port 1-10 is not port 1-1, and a device found by its numbers is not another's prefix.
    const QStringList neighbours = {
        u"sys/bus/usb/devices/1-1/busnum=1"_s,
        u"sys/bus/usb/devices/1-1/devnum=5"_s,
        u"sys/bus/usb/devices/1-1:1.0/ttyUSB1/tty/ttyUSB1/dev=188:1"_s,
        u"sys/bus/usb/devices/1-10/busnum=1"_s,
        u"sys/bus/usb/devices/1-10/devnum=2"_s,
        u"sys/bus/usb/devices/1-10:1.0/ttyUSB0/tty/ttyUSB0/dev=188:0"_s,
    };
    // Device 2 is port 1-10 here, so the result is ttyUSB0 alone. The next row asks for device 5,
    // port 1-1, where matching folders by the bare prefix 1-1 would bring in ttyUSB0 as well.
    QTest::newRow("port 1-10 beside 1-1") << neighbours << 1 << 2 << 0 << QStringList{u"ttyUSB0"_s};
    QTest::newRow("port 1-1 beside 1-10") << neighbours << 1 << 5 << 0 << QStringList{u"ttyUSB1"_s};
    // Here the tty folder lies directly under the interface, whereas the USB serial ports above
    // have a ttyUSB folder in between. Both layouts must be found.
    QTest::newRow("a tty of the tty layer's own driver")
        << QStringList{u"sys/bus/usb/devices/3-2/busnum=3"_s, u"sys/bus/usb/devices/3-2/devnum=7"_s,
                       u"sys/bus/usb/devices/3-2:1.0/tty/ttyACM0/dev=166:0"_s}
        << 3 << 7 << 0 << QStringList{u"ttyACM0"_s};
}

void tst_SerialPortUsers::portsOf() {
    QFETCH(QStringList, tree);
    QFETCH(int, bus);
    QFETCH(int, address);
    QFETCH(int, interface);
    QFETCH(QStringList, ports);
    const FakeTree fake(tree);
    QVERIFY(fake.isValid());
    QStringList expected;
    for (const QString &port : ports)
        expected.append(fake.absolute(u"dev/"_s + port));
    // The result holds full paths below the dev root, so ttyUSB0 is expected as dev/ttyUSB0 inside
    // the tree. Several trees have no such node, and the port is still expected: the answer comes
    // from sysfs.
    QCOMPARE(SerialPortUsers::portsOf(bus, address, interface, roots(fake)), expected);
}

void tst_SerialPortUsers::usersOf_data() {
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("mounts");
    QTest::addColumn<QList<SerialPortUsers::User>>("users");
    using User = SerialPortUsers::User;

    const QStringList devices = {u"dev/ttyUSB0="_s, u"dev/ttyUSB1="_s, u"dev/null="_s};
    const QStringList local;
    QTest::newRow("nobody") << devices + QStringList{u"proc/100/comm=bash"_s,
                                                     u"proc/100/fd/0->/dev/null"_s,
                                                     u"proc/100/fd/1->/dev/ttyUSB1"_s}
                            << local << QList<User>{};
    QTest::newRow("one terminal program")
        << devices + QStringList{u"proc/100/comm=bash"_s, u"proc/100/fd/0->/dev/null"_s,
                                 u"proc/812/comm=minicom"_s, u"proc/812/fd/0->/dev/null"_s,
                                 u"proc/812/fd/3->/dev/ttyUSB0"_s}
        << local << QList<User>{{u"minicom"_s, 812}};
    QTest::newRow("two, in pid order")
        << devices + QStringList{u"proc/1234/comm=screen"_s, u"proc/1234/fd/5->/dev/ttyUSB0"_s,
                                 u"proc/99/comm=cat"_s, u"proc/99/fd/0->/dev/ttyUSB0"_s,
                                 u"proc/99/fd/1->/dev/ttyUSB0"_s}
        << local << QList<User>{{u"cat"_s, 99}, {u"screen"_s, 1234}};
    QTest::newRow("entries of /proc that are no process")
        << devices + QStringList{u"proc/812/comm=minicom"_s, u"proc/812/fd/3->/dev/ttyUSB0"_s,
                                 u"proc/sys/fd/3->/dev/ttyUSB0"_s,
                                 u"proc/self/fd/3->/dev/ttyUSB0"_s}
        << local << QList<User>{{u"minicom"_s, 812}};
    // A socket's, a pipe's or a deleted file's text names no file here.
    QTest::newRow("sockets, pipes, a file elsewhere and a deleted file")
        << devices + QStringList{u"proc/100/comm=bash"_s,
                                 u"proc/100/fd/0->socket:[4711]"_s,
                                 u"proc/100/fd/1->pipe:[4712]"_s,
                                 u"proc/100/fd/2->anon_inode:[eventfd]"_s,
                                 u"proc/100/fd/3->/home/ttyUSB0"_s,
                                 u"home/ttyUSB0=another file"_s,
                                 u"proc/100/fd/4->/dev/ttyUSB0 (deleted)"_s}
        << local << QList<User>{};
    QTest::newRow("a process that has ended, its descriptors gone")
        << devices + QStringList{u"proc/812/comm=minicom"_s, u"proc/812/fd/3->/dev/ttyUSB0"_s,
                                 u"proc/813/comm=zombie"_s, u"proc/813/fd/3->/proc/813/gone"_s}
        << local << QList<User>{{u"minicom"_s, 812}};
    // The same file under another name: a node made outside /dev, or a chroot's /dev.
    const QStringList elsewhere =
        devices + QStringList{u"home/port=>dev/ttyUSB0"_s, u"proc/812/comm=minicom"_s,
                              u"proc/812/fd/3->/home/port"_s};
    QTest::newRow("another name of the node, on a local disk")
        << elsewhere << local << QList<User>{{u"minicom"_s, 812}};
    QTest::newRow("another name, on a tmpfs")
        << elsewhere << QStringList{u"tmpfs home"_s} << QList<User>{{u"minicom"_s, 812}};
    // Never asked: it may not answer. (The tree is on the disk; the table says otherwise.)
    QTest::newRow("another name, on FUSE")
        << elsewhere << QStringList{u"fuse.sshfs home"_s} << QList<User>{};
    QTest::newRow("another name, on NFS under /dev")
        << devices + QStringList{u"dev/shm/port=>dev/ttyUSB0"_s, u"proc/812/comm=minicom"_s,
                                 u"proc/812/fd/3->/dev/shm/port"_s}
        << QStringList{u"devtmpfs dev"_s, u"nfs4 dev/shm"_s} << QList<User>{};
    // The descriptor's own link leads to the file with no lookup on FUSE on its way.
    QTest::newRow("another name, on a tmpfs mounted on FUSE")
        << devices + QStringList{u"home/inner/port=>dev/ttyUSB0"_s, u"proc/812/comm=minicom"_s,
                                 u"proc/812/fd/3->/home/inner/port"_s}
        << QStringList{u"fuse home"_s, u"tmpfs home/inner"_s} << QList<User>{{u"minicom"_s, 812}};
    QTest::newRow("another name, below a FUSE mount point's neighbour")
        << elsewhere << QStringList{u"fuse ho"_s} << QList<User>{{u"minicom"_s, 812}};
    // A mount point with a space, as mountinfo writes it ("\040").
    QTest::newRow("another name, on FUSE at a folder with a space")
        << devices + QStringList{u"my home/port=>dev/ttyUSB0"_s, u"proc/812/comm=minicom"_s,
                                 u"proc/812/fd/3->/my home/port"_s}
        << QStringList{u"fuse my home"_s} << QList<User>{};
}

void tst_SerialPortUsers::usersOf() {
    QFETCH(QStringList, tree);
    QFETCH(QStringList, mounts);
    QFETCH(QList<SerialPortUsers::User>, users);
    const FakeTree fake(tree);
    QVERIFY(fake.isValid());
    QVERIFY(writeMounts(fake, tree, mounts));
    const SerialPortUsers::Scan scan =
        SerialPortUsers::usersOf(fake.absolute(u"dev/ttyUSB0"_s), roots(fake));
    QCOMPARE(scan.users, users);
    QVERIFY(scan.complete);
    // A node that is not there has no users.
    QCOMPARE(SerialPortUsers::usersOf(fake.absolute(u"dev/ttyUSB7"_s), roots(fake)).users,
             QList<SerialPortUsers::User>{});
}

// Scans twice, before and after this process opens the file, so the second result can only come
// from that one descriptor.
void tst_SerialPortUsers::usersOfInThisProcess() {
    // The file is this process's last descriptor, behind far more than one listing of a
    // process's descriptors returns at a time: the whole list is looked at, in the real /proc
    // (and time enough for the whole machine).
    constexpr std::chrono::seconds WholeMachine{30};
    const QTemporaryDir directory;
    const QString path = directory.filePath(u"ttyUSB0"_s);
    QFile node(path);
    QVERIFY(node.open(QIODevice::WriteOnly));
    // Opening was only needed to create the file. Left open, it would make this process a user
    // already in the first scan.
    node.close();
    constexpr int Others = 900;
    std::vector<int> others;
    // Set up before the loop because a failing QVERIFY returns from the function at once. It
    // refers to the vector itself, so descriptors added later are closed too.
    const auto closeAll = qScopeGuard([&] {
        for (const int fd : others)
            close(fd);
    });
    for (int i = 0; i < Others; ++i) {
        // The system hands out the lowest free descriptor number, so these fill any gaps and the
        // file opened after them gets a higher number than all of them.
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        QVERIFY2(fd >= 0, "cannot open /dev/null as often as needed");
        others.push_back(fd);
    }
    // The empty roots stand for the real trees of the machine. This is the control: 900 open
    // descriptors, none of them on the file.
    QVERIFY(SerialPortUsers::usersOf(path, {}, WholeMachine).users.isEmpty());
    const int held = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    // Handed to the guard, which closes it with the others however the test ends.
    others.push_back(held);
    // The kernel keeps the first 15 bytes of the program's name.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15);
    // A program called tst_serialportusers, for example, would be expected as tst_serialportu.
    const QList<SerialPortUsers::User> self{{program, QCoreApplication::applicationPid()}};
    QCOMPARE(SerialPortUsers::usersOf(path, {}, WholeMachine).users, self);
}

void tst_SerialPortUsers::deadline_data() {
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("lookedAt");
    // With no time at all the scan must stop before process 7, so it reports 0 looked at and is
    // not complete.
    QTest::newRow("passed before the first process") << 0 << false << 0;
    // Takes the limit from the constant itself, so the row follows when that changes. All three
    // processes of the small tree must be read within it.
    QTest::newRow("the panel's") << int(SerialPortUsers::ScanDeadline.count()) << true << 3;
}

void tst_SerialPortUsers::deadline() {
    // A scan cut short says how far it came; the holders it found are kept.
    QFETCH(int, milliseconds);
    QFETCH(bool, complete);
    QFETCH(int, lookedAt);
    const FakeTree fake({u"dev/ttyUSB0="_s, u"proc/7/comm=minicom"_s,
                         u"proc/7/fd/3->/dev/ttyUSB0"_s, u"proc/8/comm=bash"_s,
                         u"proc/8/fd/0->/dev/null"_s, u"proc/9/comm=cat"_s,
                         u"proc/9/fd/0->/dev/ttyUSB0"_s, u"proc/self->/proc/9"_s});
    QVERIFY(fake.isValid());
    const SerialPortUsers::Scan scan = SerialPortUsers::usersOf(
        fake.absolute(u"dev/ttyUSB0"_s), roots(fake), std::chrono::milliseconds(milliseconds));
    QCOMPARE(scan.complete, complete);
    QCOMPARE(scan.processesLookedAt, lookedAt);
    // The total is expected in both rows, so it has to be known even when no process was looked
    // at. It counts 7, 8 and 9 but not the link self.
    QCOMPARE(scan.processes, 3);
    // A whole scan finds 7 and 9, which hold the port, and leaves out 8, which has only /dev/null
    // open. The scan that was cut short looked at none, so it can name nobody.
    if (complete)
        QCOMPARE(scan.users, (QList<SerialPortUsers::User>{{u"minicom"_s, 7}, {u"cat"_s, 9}}));
    else
        QCOMPARE(scan.users, QList<SerialPortUsers::User>{});
}

// No window is needed, but the core application this macro creates is: usersOfInThisProcess asks
// it for the program's path.
QTEST_GUILESS_MAIN(tst_SerialPortUsers)
#include "tst_serialportusers.moc"
