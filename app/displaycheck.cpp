// SPDX-License-Identifier: MIT
#include "displaycheck.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Whether something listens on the local socket; abstract: in Linux's abstract namespace.
bool answers(const QByteArray &path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.isEmpty() || std::size_t(path.size()) + offset >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + offset, path.constData(), std::size_t(path.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool connected =
        ::connect(socket, reinterpret_cast<const sockaddr *>(&address), length) == 0;
    ::close(socket);
    return connected;
}

// Whether a socket of that path (or of that name in Linux's abstract namespace) listens, as
// /proc/net/unix lists them; false where that cannot be read.
bool listening(const QByteArray &path) {
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (!sockets.open(QIODevice::ReadOnly))
        return false;
    // "Num RefCount Protocol Flags Type St Inode Path"; flag 0x10000: accepting connections.
    constexpr unsigned long Accepting = 0x10000;
    const QByteArray abstract = '@' + path;
    for (QByteArray line = sockets.readLine(); !line.isEmpty(); line = sockets.readLine()) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || (fields.at(7) != path && fields.at(7) != abstract))
            continue;
        bool isNumber = false;
        if (fields.at(3).toULong(&isNumber, 16) & Accepting && isNumber)
            return true;
    }
    return false;
}

// The value of a Qt option ("-platform wayland", "--platform=wayland"), if given.
std::optional<QString> optionValue(const QStringList &arguments, const QString &name) {
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString &argument = arguments.at(index);
        for (const QString &spelling : {u'-' + name, QStringLiteral("--") + name}) {
            if (argument == spelling && index + 1 < arguments.size())
                return arguments.at(index + 1);
            if (argument.startsWith(spelling + u'='))
                return argument.mid(spelling.size() + 1);
        }
    }
    return std::nullopt;
}

// Why the X server that display names does not answer, or empty when it does or cannot be
// asked here (a display on another host).
QString xProblem(const QString &display) {
    if (display.isEmpty())
        return QStringLiteral("DISPLAY is not set");
    QString local = display;
    if (local.startsWith(QStringLiteral("unix:")))
        local = local.mid(4);
    if (!local.startsWith(u':'))
        return {};
    const QString number = local.mid(1).section(u'.', 0, 0);
    bool isNumber = false;
    number.toUInt(&isNumber);
    if (!isNumber)
        return {};
    // Asked without connecting: an X server resets itself when its last client goes, and a
    // connection made only to ask would leave a fresh server resetting as the window connects.
    const QByteArray socket = "/tmp/.X11-unix/X" + number.toLatin1();
    if (listening(socket) || QFileInfo::exists(QFile::decodeName(socket)))
        return {};
    return QStringLiteral("no X server answers on display %1").arg(display);
}

// Why no Wayland compositor answers where the environment points, or empty when one does.
QString waylandProblem() {
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return {};
    // Without WAYLAND_DISPLAY, Wayland's clients try wayland-0.
    const QString named = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString name = named.isEmpty() ? QStringLiteral("wayland-0") : named;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString path = QDir::isRelativePath(name) && !runtime.isEmpty()
                             ? runtime + u'/' + name
                             : (QDir::isRelativePath(name) ? QString() : name);
    if (!path.isEmpty() && answers(QFile::encodeName(path), false))
        return {};
    if (named.isEmpty())
        return QStringLiteral("WAYLAND_DISPLAY is not set");
    if (path.isEmpty())
        return QStringLiteral("XDG_RUNTIME_DIR is not set for the Wayland display %1").arg(named);
    return QStringLiteral("no Wayland compositor answers on %1").arg(named);
}

} // namespace

QString missingDisplay(const QStringList &arguments) {
    const QString platforms = optionValue(arguments, QStringLiteral("platform"))
                                  .value_or(qEnvironmentVariable("QT_QPA_PLATFORM"));
    bool x = platforms.isEmpty();
    bool wayland = platforms.isEmpty();
    for (const QString &entry : platforms.split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0).trimmed();
        if (name == u"xcb")
            x = true;
        else if (name.startsWith(QStringLiteral("wayland")))
            wayland = true;
        else
            return {};
    }
    QStringList problems;
    if (x) {
        const QString problem = xProblem(optionValue(arguments, QStringLiteral("display"))
                                             .value_or(qEnvironmentVariable("DISPLAY")));
        if (problem.isEmpty())
            return {};
        problems.append(problem);
    }
    if (wayland) {
        const QString problem = waylandProblem();
        if (problem.isEmpty())
            return {};
        problems.append(problem);
    }
    if (problems.isEmpty())
        return {};
    return QStringLiteral("no display to show the window on: %1; start the panel in a desktop "
                          "session.")
        .arg(problems.join(QStringLiteral(" and ")));
}

#else

QString missingDisplay(const QStringList & /*arguments*/) {
    return {};
}

#endif
