// SPDX-License-Identifier: MIT
#include "faketree.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

using namespace Qt::StringLiterals;

// Builds the tree line by line; a step that fails clears m_ok, and the later steps then skip their
// work. "=>" has to be tested before the plain "=" that it contains: otherwise "a=>b" would become
// a file a holding ">b".
FakeTree::FakeTree(const QStringList &lines) {
    for (const QString &line : lines) {
        if (line.contains(u"=>"_s)) {
            const QString path = line.section(u"=>"_s, 0, 0);
            makeParent(path);
            m_ok = m_ok && ::link(QFile::encodeName(absolute(line.section(u"=>"_s, 1))).constData(),
                                  QFile::encodeName(absolute(path)).constData()) == 0;
        } else if (line.contains(u"->"_s)) {
            const QString path = line.section(u"->"_s, 0, 0);
            QString target = line.section(u"->"_s, 1);
            if (target.startsWith(u'/'))
                target = m_root.path() + target;
            makeParent(path);
            m_ok = m_ok && QFile::link(target, absolute(path));
        } else if (line.endsWith(u'/')) {
            m_ok = m_ok && QDir().mkpath(absolute(line));
        } else {
            // Only the first "=" separates, so "uevent=A=b" gives the file uevent the text "A=b".
            const QString path = line.section(u'=', 0, 0);
            makeParent(path);
            QFile file(absolute(path));
            // The newline counts as written, so an empty text still passes with one byte.
            m_ok = m_ok && file.open(QIODevice::WriteOnly) &&
                   file.write(line.section(u'=', 1).toUtf8() + '\n') > 0;
        }
    }
}

QString FakeTree::absolute(const QString &path) const {
    return m_root.path() + u'/' + path;
}

void FakeTree::makeParent(const QString &path) {
    // Drops the last component: for "a/b" this makes a below the root.
    m_ok = m_ok && QDir().mkpath(absolute(path).section(u'/', 0, -2));
}
