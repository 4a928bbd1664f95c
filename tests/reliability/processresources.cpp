#include "processresources.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

ProcessResources ProcessResources::now() {
    ProcessResources resources;
    resources.openFileDescriptors = int(QDir(QStringLiteral("/proc/self/fd"))
                                            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                                            .size());
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        // Total program size, then resident pages.
        const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
        if (fields.size() > 1)
            resources.residentBytes = fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
    }
    return resources;
}
