// SPDX-License-Identifier: MIT
#include "stallingfilesystem.h"

#include <QDir>

#include <sys/mount.h>
#include <unistd.h>

// Runs the stalling_fs program as a child on a fresh temporary directory and ties the mount's life
// to this object. The constructor blocks until the child prints its ready line, which carries the
// holder's pid, or else keeps a reason in m_error. The destructor ends the child and, if it had to
// be killed, unmounts in its place.
StallingFileSystem::StallingFileSystem(const QString &parent)
    : m_directory(parent.isEmpty() ? QDir::tempPath() + QStringLiteral("/stalling-XXXXXX")
                                   : parent + QStringLiteral("/stalling-XXXXXX")) {
    if (!m_directory.isValid()) {
        m_error = QStringLiteral("no temporary directory for the FUSE mount");
        return;
    }
    m_process.setProcessEnvironment(environment());
    // The wait below goes round again when only part of a line has come, and stops at a whole
    // line, at the child's end or after ten seconds without output.
    m_process.start(QStringLiteral(ORVANT_STALLING_FS), {m_directory.path()});
    // It mounts at once, or says why it cannot.
    while (m_process.waitForReadyRead(10000) && !m_process.canReadLine()) {
    }
    // "ready <pid of the holder>"
    if (const QByteArray line = m_process.readLine(); line.startsWith("ready ")) {
        // For "ready 1234" and its newline, mid(6) leaves the digits and the newline, which
        // trimmed() drops.
        m_holder = line.mid(6).trimmed().toLongLong();
        return;
    }
    m_process.waitForFinished(10000);
    const QString why = QString::fromLocal8Bit(m_process.readAllStandardError())
                            .trimmed()
                            .replace(QLatin1Char('\n'), QStringLiteral("; "));
    // With nothing on stderr, as when the program could not be started, QProcess's own error text
    // is used.
    m_error = QStringLiteral("needs FUSE (/dev/fuse, and fusermount3 for a user who is not "
                             "root): %1")
                  .arg(why.isEmpty() ? m_process.errorString() : why);
}

StallingFileSystem::~StallingFileSystem() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The end of its stdin tells the child to kill the holder and unmount. This has to be over
    // before m_directory's destructor, which runs after this body, removes the folder.
    m_process.closeWriteChannel();
    if (m_process.waitForFinished(10000))
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
    // A file system whose process has gone only answers with errors; it goes once unmounted.
    if (geteuid() == 0)
        umount2(m_directory.path().toLocal8Bit().constData(), MNT_DETACH);
    else
        QProcess::execute(QStringLiteral("fusermount3"),
                          {QStringLiteral("-u"), QStringLiteral("-z"), m_directory.path()});
}

QString StallingFileSystem::heldFile() const {
    return m_directory.filePath(QStringLiteral("held"));
}

QString StallingFileSystem::slowProc() const {
    return m_directory.filePath(QStringLiteral("proc"));
}

QProcessEnvironment StallingFileSystem::environment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LD_PRELOAD"));
    environment.remove(QStringLiteral("UMOCKDEV_DIR"));
    return environment;
}
