// SPDX-License-Identifier: MIT
#include "xvfbserver.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

// Keeps an Xvfb process for programs that need an X server. The constructor reads the display
// number from the server's stdout, so "99" becomes ":99"; if that fails, m_display stays empty and
// m_error says why. clientEnvironment() passes the display on, so it needs a server that started.
QString XvfbServer::missing() {
    if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty())
        return u"Xvfb (Debian package xvfb) is needed to run the program on an X server"_s;
    // Looks in the plugin folder of the Qt this test itself uses; the pattern matches a name such
    // as libqxcb.so.
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platforms"_s);
    if (platforms.entryList({u"*qxcb*"_s}).isEmpty())
        return u"Qt's xcb platform plugin (Debian package qt6-qpa-plugins) is needed"_s;
    return {};
}

XvfbServer::XvfbServer(const QString &screen, const QProcessEnvironment &environment) {
    m_server.setProcessEnvironment(environment);
    // -displayfd: the server picks a free display and prints its number. -noreset: it does
    // not reset when its last client leaves, which would hold the next client's connection
    // setup up to a second.
    m_server.start(QStandardPaths::findExecutable(u"Xvfb"_s),
                   {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-noreset"_s, u"-screen"_s,
                    u"0"_s, screen});
    if (!m_server.waitForStarted()) {
        m_error = u"Xvfb did not start: "_s + m_server.errorString();
        return;
    }
    // A server that exits ends the wait early. The result is not needed: after an exit or a
    // time-out without output, the line read below is empty.
    [[maybe_unused]] const bool ready = QTest::qWaitFor(
        [this] { return m_server.canReadLine() || m_server.state() != QProcess::Running; }, 30000);
    const QString number = QString::fromUtf8(m_server.readLine()).trimmed();
    if (number.isEmpty())
        m_error =
            u"Xvfb gave no display: "_s + QString::fromLocal8Bit(m_server.readAllStandardError());
    else
        m_display = u':' + number;
}

XvfbServer::~XvfbServer() {
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(10000))
        m_server.kill();
    // Returns at once if the server ended on SIGTERM; after kill() it waits for the process to be
    // gone.
    m_server.waitForFinished();
}

QProcessEnvironment XvfbServer::clientEnvironment(QProcessEnvironment environment) const {
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"DISPLAY"_s, m_display);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    return environment;
}

bool XvfbServer::kill() {
    m_server.kill();
    return m_server.waitForFinished(10000);
}
