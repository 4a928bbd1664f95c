// SPDX-License-Identifier: MIT
#include "kernelleg.h"

#include "childsignals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace KernelLeg {

QString resultsDirectory() {
    return qEnvironmentVariable("ORVANT_KERNEL_LEG_RESULTS");
}

QString buildDirectory() {
    return qEnvironmentVariable("ORVANT_KERNEL_LEG_BUILD");
}

// A file that cannot be opened reads as empty, just like an empty one, so callers need no separate
// check: in chipDirectory() an entry without idVendor simply fails to match.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString chipDirectory() {
    const QDir devices(u"/sys/bus/usb/devices"_s);
    for (const QString &name : devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = devices.filePath(name);
        if (readAll(path + u"/idVendor"_s).trimmed() == "0403" &&
            readAll(path + u"/idProduct"_s).trimmed() == "6001")
            return path;
    }
    return {};
}

// Gives "unplugged" without a chip, an empty string while no driver is bound, else the driver's
// name. With the chip at 1-1 in configuration 1, the link read is 1-1:1.0/driver, and the last
// part of its target is the name.
QString interfaceDriver() {
    const QString chip = chipDirectory();
    if (chip.isEmpty())
        return u"unplugged"_s;
    const QString interface =
        chip + QLatin1Char(':') +
        QString::fromLatin1(readAll(chip + u"/bConfigurationValue"_s).trimmed()) + u".0"_s;
    return QFileInfo(QFile::symLinkTarget(interface + u"/driver"_s)).fileName();
}

QStringList ttyNodes() {
    // Device nodes are neither regular files nor directories, so QDir lists them only with the
    // System filter.
    return QDir(u"/dev"_s).entryList({u"ttyUSB*"_s}, QDir::System);
}

bool probeOver() {
    return interfaceDriver() == u"ftdi_sio"_s && ttyNodes() == QStringList{u"ttyUSB0"_s};
}

// A fresh open of /dev/kmsg starts at the oldest record still in the kernel's buffer, so the count
// covers past probes too; new ones show as the difference between two calls. -1 means the log
// could not be opened.
int stoppedProbesEnded() {
    const int fd = ::open("/dev/kmsg", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int ended = 0;
    std::array<char, 8192> record{};
    for (;;) {
        const ssize_t got = ::read(fd, record.data(), record.size() - 1);
        if (got < 0 && errno == EPIPE) // overwritten meanwhile: on with the next one
            continue;
        // With O_NONBLOCK the read fails with EAGAIN after the last record instead of waiting for
        // another, which ends the loop.
        if (got <= 0)
            break;
        const QByteArray line(record.data(), got);
        if (line.contains("ftdi_sio") && line.contains("GPIO initialisation failed"))
            ++ended;
    }
    ::close(fd);
    return ended;
}

bool serialPortBack(int timeout) {
    return QTest::qWaitFor(probeOver, timeout);
}

QString sysfsState() {
    return u"driver of interface 0: '%1', tty nodes: '%2'"_s.arg(interfaceDriver(),
                                                                 ttyNodes().join(u' '));
}

bool askHost(const QString &request) {
    const QString results = resultsDirectory();
    // An answer left from an earlier request would otherwise end the wait below at once.
    QFile::remove(results + u"/answer"_s);
    QFile file(results + u"/request.new"_s);
    if (!file.open(QIODevice::WriteOnly) || file.write(request.toUtf8()) < 0)
        return false;
    file.close();
    // The request is complete and closed before it gets its final name, so no reader finds it half
    // written. QFile::rename does not overwrite: a request still lying there makes this return
    // false.
    if (!QFile::rename(file.fileName(), results + u"/request"_s))
        return false;
    const bool answered =
        QTest::qWaitFor([&] { return QFile::exists(results + u"/answer"_s); }, Timeout);
    QFile::remove(results + u"/answer"_s);
    return answered;
}

Panel::Panel(uid_t user, const QString &program, const QStringList &options) {
    // Another user runs with that user's own home and name and no runtime folder of root's,
    // as a login would give; root's groups are dropped with its ids.
    if (user != 0) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (const passwd *entry = getpwuid(user)) {
            environment.insert(u"HOME"_s, QString::fromLocal8Bit(entry->pw_dir));
            environment.insert(u"USER"_s, QString::fromLocal8Bit(entry->pw_name));
            environment.insert(u"LOGNAME"_s, QString::fromLocal8Bit(entry->pw_name));
        }
        environment.remove(u"XDG_RUNTIME_DIR"_s);
        process().setProcessEnvironment(environment);
    }
    process().setChildProcessModifier([user] {
        resetSignalsInChild();
        // setuid comes last, as dropping root first would make the other two calls fail. The uid
        // serves as the gid too: user 1000 runs in group 1000.
        if (user != 0 && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0))
            _exit(125);
    });
    start(program.isEmpty() ? buildDirectory() + u"/tests/panel_remote"_s : program,
          QStringList{u"--driver"_s, u"libftdi"_s} + options, StartTimeout);
}

} // namespace KernelLeg
