// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The one client of panel_remote (panelremote.cpp), for the tests that drive the whole
// program from another process: starts it, sends it its commands one a line and reads the
// answer to each. An answer that does not come is answered all the same, by a line in
// parentheses that says why (none in time, the program ended or never started, with its exit
// code and stderr), so that comparing it with the line expected shows what went wrong.
class RemotePanel {
public:
    static constexpr int Timeout = 30000;

    RemotePanel() = default;
    // Kills the program if it still runs.
    ~RemotePanel();
    RemotePanel(const RemotePanel &) = delete;
    RemotePanel &operator=(const RemotePanel &) = delete;

    // The process, for its environment, working folder, channels and child set-up, which must
    // be given before start().
    QProcess &process() { return m_process; }

    // Starts the program; false when it could not be started in timeout ms. Commands may
    // follow at once: the program performs them once its window shows.
    bool start(const QString &program, const QStringList &arguments, int timeout = Timeout);
    // The program's first line: "ready" once its window is on screen.
    QString ready(int timeout = Timeout) { return answer(timeout); }
    // Sends the command and returns the program's answer to it.
    QString command(const QString &command, int timeout = Timeout);
    // Sends a command that is not answered ("schließen").
    void send(const QString &command);

    // The time the last command took, from the line sent to the answer read, in ms.
    qint64 lastTime() const { return m_lastTime; }
    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Everything the program wrote on stderr so far (nothing when it was forwarded).
    QString standardError();
    // Waits until the program has ended: its exit code, or -1 (with a warning that says why)
    // when it crashed or did not end in time.
    int ended(int timeout = Timeout);

private:
    QString answer(int timeout);

    QProcess m_process;
    QString m_error;
    qint64 m_lastTime = 0;
};
