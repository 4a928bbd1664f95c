// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A tree of files under a temporary directory, made to look like one of the kernel's (sysfs,
// /proc, /dev), from lines of "path=text" (a file holding the text and a newline), "path/"
// (a directory), "path->target" (a symbolic link; a target starting with "/" is taken from
// the tree's root, as the kernel's own absolute links are) and "path=>target" (another name
// of the file at target, a path in the tree made before).
class FakeTree {
public:
    explicit FakeTree(const QStringList &lines);

    // Whether the directory and every line of it were made.
    bool isValid() const { return m_root.isValid() && m_ok; }
    QString absolute(const QString &path) const;

private:
    void makeParent(const QString &path);

    QTemporaryDir m_root;
    bool m_ok = true;
};
