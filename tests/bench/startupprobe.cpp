// SPDX-License-Identifier: MIT
#include "startupprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
// Waits for a window's first paint event, then prints one line with the process's resident memory
// and quits the application. installStartupProbe attaches a FirstPaintProbe as event filter, and
// its zero timer calls residentKib, which gives -1 when the figure cannot be read.
long residentKib() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return long(counters.WorkingSetSize / 1024);
}
#else
long residentKib() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    // The second field counts resident pages: 2000 pages of 4096 bytes give 8000 KiB.
    return fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}
#endif

class FirstPaintProbe final : public QObject {
public:
    explicit FirstPaintProbe(QWidget &window)
        : QObject(&window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !m_reported) {
            // Set before the timer fires, so a second paint in between schedules no second report.
            m_reported = true;
            // Report once the paint has been delivered, not before.
            QTimer::singleShot(0, this, [] {
                std::printf("first-paint rss_kib=%ld\n", residentKib());
                // Output to a pipe is buffered in full; without the flush the line would wait
                // until exit and the reader would time the shutdown too.
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_reported = false;
};

} // namespace

void installStartupProbe(QWidget &window) {
    // The window is the probe's parent and deletes it.
    new FirstPaintProbe(window);
}
