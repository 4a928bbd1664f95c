// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// An X server of the test's own (Xvfb) on a free display, for a test that starts the program
// on X11. Ended (SIGTERM, then SIGKILL) when it is destroyed.
class XvfbServer {
public:
    // Why a test cannot run on one here (no Xvfb, or no xcb platform plugin in this Qt), or
    // empty when it can: the test skips with it.
    static QString missing();

    // Starts the server with one screen of this size ("1024x768x24") and waits for its
    // display; isRunning() tells whether that worked, error() why not.
    explicit XvfbServer(const QString &screen, const QProcessEnvironment &environment =
                                                   QProcessEnvironment::systemEnvironment());
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    QString error() const { return m_error; }
    // ":N".
    QString display() const { return m_display; }
    // The environment for a program on this server: Qt's xcb platform and this DISPLAY, no
    // Wayland display the test may have inherited.
    QProcessEnvironment clientEnvironment(
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) const;
    // Ends it at once, as a crash or a logout would; false if it did not end.
    bool kill();

private:
    QProcess m_server;
    QString m_display;
    QString m_error;
};
