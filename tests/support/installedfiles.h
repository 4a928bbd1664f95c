// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One file that `cmake --install` puts in place, and that the Debian package carries below
// /usr.
struct InstalledFile {
    // What the file is for, as the tests name their rows.
    const char *role;
    // Relative to the install prefix.
    QString path;
    bool executable = false;
};

// Every file the build installs, and nothing else.
QList<InstalledFile> installedFileTable();

// The paths of installedFileTable(), sorted.
QStringList installedPaths();

// The files and symbolic links below root, as paths relative to it, sorted.
QStringList filesBelow(const QString &root);
