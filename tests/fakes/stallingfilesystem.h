// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The file system of stalling_fs (stallingfs.cpp) on a temporary directory, for as long as
// this object lives: a file that its process holds open and whose stat() never returns, and a
// /proc whose descriptors take long to read. Needs FUSE: /dev/fuse, and fusermount3 for a
// user who is not root.
class StallingFileSystem {
public:
    // Mounted on a new folder in `parent` (/dev/shm, say), or in the temporary folder.
    explicit StallingFileSystem(const QString &parent = {});
    ~StallingFileSystem();
    StallingFileSystem(const StallingFileSystem &) = delete;
    StallingFileSystem &operator=(const StallingFileSystem &) = delete;

    // Why it could not be mounted (a test's skip message), or empty once it is.
    QString unavailableReason() const { return m_error; }
    // The file held open by the file system's own process, whose attributes never come.
    QString heldFile() const;
    // The process that holds it.
    qint64 holder() const { return m_holder; }
    // A /proc of 2,000 processes, each with one descriptor whose link takes 10 ms to read.
    QString slowProc() const;
    // The environment for a program started on it: without the preload of umockdev, which
    // would take /dev/fuse for one of its testbed's nodes.
    static QProcessEnvironment environment();

private:
    QTemporaryDir m_directory;
    QProcess m_process;
    QString m_error;
    qint64 m_holder = 0;
};
