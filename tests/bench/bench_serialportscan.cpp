// SPDX-License-Identifier: MIT
// What the check for programs on the serial port costs "öffnen": the open of an emulated
// FT232R whose serial driver is bound, through the window on the libftdi backend, with the
// machine's own processes and then with 500 and 2,000 more that hold 50 files open each (each
// file a name of its own): the median open, how often its check was cut short at its
// deadline, and what a complete look takes without one. Runs under umockdev-wrapper; with
// --look, without it, the look alone on the machine's /proc for a node nobody has open.

#include "app/application.h"
#include "driver/libftdi/libftdidriver.h"
#include "emulatedft232r.h"
#include "main/tfrm_main.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int FilesEach = 50;
constexpr int Opens = 21;

// The median time of "öffnen", in seconds; counts the opens whose check was cut short.
double medianOpen(TFRM_Main &form, LibftdiDriver &driver, int &cutShort) {
    std::vector<double> seconds;
    cutShort = 0;
    for (int open = 0; open < Opens; ++open) {
        QElapsedTimer timer;
        timer.start();
        form.but_open->click();
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        if (!driver.openNote().isEmpty())
            ++cutShort;
        form.BUT_discon->click();
    }
    std::ranges::sort(seconds);
    return seconds[seconds.size() / 2];
}

// Processes that hold FilesEach files of their own open, in the directory, and wait to be
// killed.
std::vector<pid_t> startHolders(const QString &directory, int count, int first) {
    std::vector<pid_t> holders;
    for (int process = first; process < first + count; ++process) {
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (int file = 0; file < FilesEach; ++file) {
                const QByteArray name =
                    QStringLiteral("%1/%2-%3").arg(directory).arg(process).arg(file).toLocal8Bit();
                if (::open(name.constData(), O_RDONLY | O_CREAT, 0600) < 0)
                    _exit(1);
            }
            for (;;)
                pause();
        }
        if (pid < 0)
            break;
        holders.push_back(pid);
    }
    return holders;
}

void stopHolders(const std::vector<pid_t> &holders) {
    for (const pid_t pid : holders)
        kill(pid, SIGKILL);
    for (const pid_t pid : holders)
        waitpid(pid, nullptr, 0);
}

// One load's figures: the median of 21 (an open, or a look with its deadline), how many were
// cut short, and a complete look without a deadline.
struct Figures {
    double median = 0;
    int cutShort = 0;
    double complete = 0;
    int processes = 0;
};

// At 0, 500 and 2,000 more processes: measure() for the median and the cut-short count, then
// a complete look for the node.
void measureLoads(const char *what, const QString &node, const SerialPortUsers::Roots &roots,
                  const std::function<double(int &)> &measure) {
    QTemporaryDir files;
    if (!files.isValid()) {
        std::printf("%s: not measured (no temporary folder)\n", what);
        return;
    }
    std::printf("%-34s %10s %10s %14s %10s\n", what, "median s", "cut short", "complete look",
                "processes");
    std::vector<pid_t> holders;
    QStringList lines;
    for (const int extra : {0, 500, 2000}) {
        const std::vector<pid_t> more =
            startHolders(files.path(), extra - int(holders.size()), int(holders.size()));
        holders.insert(holders.end(), more.begin(), more.end());
        Figures figures;
        figures.median = measure(figures.cutShort);
        QElapsedTimer whole;
        whole.start();
        const SerialPortUsers::Scan scan =
            SerialPortUsers::usersOf(node, roots, std::chrono::minutes(1));
        figures.complete = double(whole.nsecsElapsed()) / 1e9;
        figures.processes = scan.processes;
        std::printf(
            "%-34s %10.4f %7d/%d %14.4f %10d\n",
            qPrintable(
                QStringLiteral("with %1 more of %2 files each").arg(holders.size()).arg(FilesEach)),
            figures.median, figures.cutShort, Opens, figures.complete, figures.processes);
        lines.append(QStringLiteral("%1: %2 x %3 more (%4 processes): a complete look %5 s; "
                                    "median %6 s, cut short %7 of %8 at %9 s")
                         .arg(QString::fromLatin1(what))
                         .arg(holders.size())
                         .arg(FilesEach)
                         .arg(figures.processes)
                         .arg(figures.complete, 0, 'f', 3)
                         .arg(figures.median, 0, 'f', 3)
                         .arg(figures.cutShort)
                         .arg(Opens)
                         .arg(double(SerialPortUsers::ScanDeadline.count()) / 1000.0));
    }
    stopHolders(holders);
    std::printf("\n");
    for (const QString &line : lines)
        std::printf("%s\n", qPrintable(line));
}

// The look alone, as the panel makes it, in a process without umockdev's preload (whose
// wrappers of the file calls cost a look some four times its time).
int lookAlone() {
    QTemporaryDir directory;
    if (!directory.isValid())
        return 0;
    // A node that nobody has open: every descriptor is looked at.
    const QString node = directory.filePath(QStringLiteral("ttyUSB0"));
    QFile file(node);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.close();
    const SerialPortUsers::Roots roots;
    measureLoads("serial-port-look", node, roots, [&](int &cutShort) {
        std::vector<double> seconds;
        cutShort = 0;
        for (int look = 0; look < Opens; ++look) {
            QElapsedTimer timer;
            timer.start();
            if (!SerialPortUsers::usersOf(node, roots).complete)
                ++cutShort;
            seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        }
        std::ranges::sort(seconds);
        return seconds[seconds.size() / 2];
    });
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "--look") == 0) {
        QCoreApplication app(argc, argv);
        return lookAlone();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setUpApplication();
    const QString unavailable = EmulatedFt232r::unavailableReason();
    if (!unavailable.isEmpty()) {
        std::printf("serial-port-scan: not measured (%s)\n", qPrintable(unavailable));
        return 0;
    }
    EmulatedFt232r device;
    if (!device.isValid()) {
        std::printf("serial-port-scan: not measured (%s)\n", qPrintable(device.error()));
        return 0;
    }
    // The machine's /proc, as the panel looks at it.
    SerialPortUsers::Roots roots = device.serialPortRoots();
    roots.proc = QStringLiteral("/proc");
    LibftdiDriver driver(roots);
    TFRM_Main form(driver);
    form.but_search->click();
    measureLoads("serial-port-scan", roots.dev + QStringLiteral("/ttyUSB0"), roots,
                 [&](int &cutShort) { return medianOpen(form, driver, cutShort); });
    return 0;
}
