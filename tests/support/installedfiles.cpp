// SPDX-License-Identifier: MIT
#include "installedfiles.h"

#include <QDir>
#include <QDirIterator>

#include <algorithm>

using namespace Qt::StringLiterals;

// Gives the list of files an installation is expected to hold and the list a directory really
// holds, in forms that can be compared. installedPaths() reduces the table to its paths, while
// filesBelow() walks a tree on disk. Both return relative paths sorted the same way, so equal sets
// of files give equal lists.
QList<InstalledFile> installedFileTable() {
    QList<InstalledFile> files = {
        {"program", u"bin/orvant-panel"_s, true},
        {"orvant-io", u"bin/orvant-io"_s, true},
        {"module check", u"bin/orvant-module-check"_s, true},
        {"desktop entry", u"share/applications/com.tavril.OrvantPanel.desktop"_s},
        {"AppStream metadata", u"share/metainfo/com.tavril.OrvantPanel.metainfo.xml"_s},
        {"32 px icon", u"share/icons/hicolor/32x32/apps/orvant-panel.png"_s},
        {"256 px icon", u"share/icons/hicolor/256x256/apps/orvant-panel.png"_s},
        {"scalable icon", u"share/icons/hicolor/scalable/apps/orvant-panel.svg"_s},
        {"manual page", u"share/man/man1/orvant-panel.1.gz"_s},
        {"manual page of orvant-io", u"share/man/man1/orvant-io.1.gz"_s},
        {"manual page of the module check", u"share/man/man1/orvant-module-check.1.gz"_s},
        {"copyright", u"share/doc/orvant-panel/copyright"_s},
        {"changelog", u"share/doc/orvant-panel/changelog.gz"_s},
    };
#ifdef Q_OS_LINUX
    // udev exists only on Linux, so elsewhere the table is one entry shorter.
    files.append({"udev rule", u"lib/udev/rules.d/60-orvant-panel.rules"_s});
#endif
    return files;
}

QStringList installedPaths() {
    QStringList paths;
    for (const InstalledFile &file : installedFileTable())
        paths.append(file.path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

QStringList filesBelow(const QString &root) {
    const QDir base(root);
    QStringList paths;
    // System brings in symbolic links whose target is missing, and Hidden the names that begin
    // with a dot. Without FollowSymlinks, linked directories are not entered.
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(base.relativeFilePath(it.next()));
    std::sort(paths.begin(), paths.end());
    return paths;
}
