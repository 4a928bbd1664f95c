// SPDX-License-Identifier: MIT
#include "processresources.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>
#else
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
// Reads the process's descriptors and resident memory and judges whether repeating a cycle made
// them grow. verifyEndurance() has runCycles() take both readings, lets memoryGrowthBeyond() word
// an excess, and prints the figures last, so only a run that passed reports them. Trouble travels
// as text, with empty meaning success. A figure that cannot be read stays 0.
ProcessResources ProcessResources::now() {
    // Windows has no descriptor table: the kernel handles stand in for the descriptors, and
    // the working set for the resident memory.
    ProcessResources resources;
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles))
        resources.openFileDescriptors = int(handles);
    PROCESS_MEMORY_COUNTERS counters{};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        resources.residentBytes = std::int64_t(counters.WorkingSetSize);
    return resources;
}
#else
ProcessResources ProcessResources::now() {
    ProcessResources resources;
    resources.openFileDescriptors = int(QDir(QStringLiteral("/proc/self/fd"))
                                            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                                            .size());
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        // Total program size, then resident pages.
        const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
        // The second field counts pages: 500 pages of 4096 bytes make 2,048,000 bytes.
        if (fields.size() > 1)
            resources.residentBytes = fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
    }
    return resources;
}
#endif

CycleRun runCycles(int warmUp, int cycles, const std::function<QString(int)> &cycle) {
    CycleRun run;
    // Memory that is allocated once and then reused falls before the first reading, so it does not
    // count as growth. Trouble here also keeps the measured loop from starting.
    for (int index = 0; index < warmUp && run.trouble.isEmpty(); ++index)
        run.trouble = cycle(index);
    run.before = ProcessResources::now();
    // Numbering starts at 0 again, so with 200 warm-up cycles a cycle gets the numbers 0 to 199
    // twice.
    for (int index = 0; index < cycles && run.trouble.isEmpty(); ++index)
        run.trouble = cycle(index);
    run.after = ProcessResources::now();
    return run;
}

QString memoryGrowthBeyond(const CycleRun &run, std::int64_t tolerance) {
    // The difference is signed, so memory that shrank passes. With a tolerance of 1,048,576,
    // growth of exactly that much passes and one byte more is reported.
    if (run.after.residentBytes - run.before.residentBytes <= tolerance)
        return QString();
    return QStringLiteral("resident memory grew from %1 to %2 bytes")
        .arg(run.before.residentBytes)
        .arg(run.after.residentBytes);
}

void reportResources(const CycleRun &run) {
    qInfo("resident %lld -> %lld bytes, %d descriptors",
          static_cast<long long>(run.before.residentBytes),
          static_cast<long long>(run.after.residentBytes), run.after.openFileDescriptors);
}

void verifyEndurance(const std::function<QString(int)> &cycle, const EnduranceLimits &limits) {
    constexpr int Cycles = 10000;
    constexpr int WarmUp = 200;
    const CycleRun run = runCycles(WarmUp, Cycles, cycle);
    // Trouble is checked first, because a run that was cut short says little about growth.
    QVERIFY2(run.trouble.isEmpty(), qPrintable(run.trouble));
    if (limits.descriptorSlack == 0) {
        // Without slack, a lower count fails too. With a slack of 2 and 10 descriptors before, 12
        // pass and 13 fail.
        QCOMPARE(run.after.openFileDescriptors, run.before.openFileDescriptors);
    } else {
        QVERIFY2(run.after.openFileDescriptors <=
                     run.before.openFileDescriptors + limits.descriptorSlack,
                 qPrintable(QStringLiteral("open descriptors grew from %1 to %2")
                                .arg(run.before.openFileDescriptors)
                                .arg(run.after.openFileDescriptors)));
    }
    // Calling an empty std::function would throw, hence the test.
    const std::int64_t kept = limits.keptOnPurpose ? limits.keptOnPurpose() : 0;
    const QString grown = memoryGrowthBeyond(run, limits.memoryTolerance + kept);
    QVERIFY2(grown.isEmpty(), qPrintable(grown));
    reportResources(run);
}
