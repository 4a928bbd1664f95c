// SPDX-License-Identifier: MIT
#include "desktopentry.h"

#include <QFile>

// Walks the file once, with a flag telling whether the current line belongs to the wanted group. A
// key that occurs twice keeps its last value.
QMap<QString, QString> readDesktopEntry(const QString &path) {
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Only the first "=" splits: "Exec=a --b=c" gives "Exec" and "a --b=c".
        if (inEntry && equals > 0)
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}
