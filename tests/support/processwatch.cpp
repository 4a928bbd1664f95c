// SPDX-License-Identifier: MIT
#include "processwatch.h"

#include <QFile>
#include <QTest>

namespace ProcessWatch {

namespace {

// Asks /proc about another process: whether it has installed its signal handlers and whether it
// sleeps in poll. Both queries read through one helper that gives an empty array when the entry
// cannot be opened, so a process that has ended counts as not ready.
QByteArray procFile(qint64 pid, const char *name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool catchesSignals(qint64 pid, std::initializer_list<int> signalNumbers) {
    for (const QByteArray &line : procFile(pid, "status").split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        if (!ok)
            return false;
        // Signal n is bit n - 1 of the mask: 15 tests 0x4000.
        for (int number : signalNumbers)
            if (!(mask & (quint64(1) << (number - 1))))
                return false;
        return true;
    }
    return false;
}

bool idlesInPoll(qint64 pid) {
    return procFile(pid, "wchan").contains("poll");
}

bool waitUntilIdle(qint64 pid, int timeoutMs) {
    return QTest::qWaitFor([pid] { return idlesInPoll(pid); }, timeoutMs);
}

} // namespace ProcessWatch
