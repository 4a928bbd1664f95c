// SPDX-License-Identifier: MIT
#include "remotepanel.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;

// Talks to a child program over its pipes: a command goes out as one UTF-8 line on stdin, and the
// answer is the next whole line on stdout. start() must come first. command() is send() followed
// by answer(), so an answer left unread would be taken for that of the next command.
RemotePanel::~RemotePanel() {
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool RemotePanel::start(const QString &program, const QStringList &arguments, int timeout) {
    m_process.start(program, arguments);
    return m_process.waitForStarted(timeout);
}

QString RemotePanel::command(const QString &command, int timeout) {
    QElapsedTimer timer;
    timer.start();
    send(command);
    const QString line = answer(timeout);
    m_lastTime = timer.elapsed();
    return line;
}

void RemotePanel::send(const QString &command) {
    m_process.write(command.toUtf8() + '\n');
}

QString RemotePanel::standardError() {
    // Reading stderr takes it out of the process, so each piece is added to m_error and a later
    // call still returns the whole text.
    if (m_process.processChannelMode() != QProcess::ForwardedErrorChannel &&
        m_process.processChannelMode() != QProcess::ForwardedChannels)
        m_error += QString::fromLocal8Bit(m_process.readAllStandardError());
    return m_error;
}

int RemotePanel::ended(int timeout) {
    if (isRunning() && !m_process.waitForFinished(timeout)) {
        qWarning("the program did not end in %d s", timeout / 1000);
        return -1;
    }
    // A process that never started also reports NormalExit, hence the second test.
    if (m_process.exitStatus() == QProcess::NormalExit &&
        m_process.error() != QProcess::FailedToStart)
        return m_process.exitCode();
    qWarning("the program crashed or did not start: %s; stderr: %s",
             qPrintable(m_process.errorString()), qPrintable(standardError()));
    return -1;
}

QString RemotePanel::answer(int timeout) {
    if (m_process.error() == QProcess::FailedToStart)
        return u"(the program did not start: %1)"_s.arg(m_process.errorString());
    // The end of the program ends the wait too. Lines are looked for again below, so an answer
    // written just before the exit is still returned.
    if (!QTest::qWaitFor([&] { return m_process.canReadLine() || !isRunning(); }, timeout))
        return u"(no answer in %1 s; stderr: %2)"_s.arg(timeout / 1000).arg(standardError());
    if (!m_process.canReadLine())
        return u"(the program ended, exit code %1: %2)"_s.arg(m_process.exitCode())
            .arg(standardError());
    return QString::fromUtf8(m_process.readLine()).trimmed();
}
