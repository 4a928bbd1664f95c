// SPDX-License-Identifier: MIT
// What the check for programs on the serial port costs "öffnen": the open of an emulated
// FT232R whose serial driver is bound, through the window on the libftdi backend, with the
// machine's own processes and then with 2,000 more that hold 50 files open each; the ratio of
// the two medians. Runs under umockdev-wrapper.

#include "app/application.h"
#include "driver/libftdi/libftdidriver.h"
#include "emulatedft232r.h"
#include "main/tfrm_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryFile>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int ExtraProcesses = 2000;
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

// Processes that hold the file open FilesEach times and wait to be killed.
std::vector<pid_t> startHolders(const QString &path) {
    const QByteArray name = path.toLocal8Bit();
    std::vector<pid_t> holders;
    for (int process = 0; process < ExtraProcesses; ++process) {
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (int file = 0; file < FilesEach; ++file)
                if (::open(name.constData(), O_RDONLY) < 0)
                    _exit(1);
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

} // namespace

int main(int argc, char **argv) {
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

    int cutShortAlone = 0;
    const double alone = medianOpen(form, driver, cutShortAlone);
    QTemporaryFile file;
    if (!file.open()) {
        std::printf("serial-port-scan: not measured (no temporary file)\n");
        return 0;
    }
    const std::vector<pid_t> holders = startHolders(file.fileName());
    int cutShortLoaded = 0;
    const double loaded = medianOpen(form, driver, cutShortLoaded);
    // The same look without its deadline, for what a whole one would take.
    QElapsedTimer whole;
    whole.start();
    const SerialPortUsers::Scan scan = SerialPortUsers::usersOf(
        roots.dev + QStringLiteral("/ttyUSB0"), roots, std::chrono::minutes(1));
    const double wholeSeconds = double(whole.nsecsElapsed()) / 1e9;
    stopHolders(holders);

    std::printf("%-44s %10s %10s\n", "oeffnen (median of 21)", "seconds", "cut short");
    std::printf("%-44s %10.4f %7d/%d\n", "with the machine's processes", alone, cutShortAlone,
                Opens);
    std::printf("%-44s %10.4f %7d/%d\n",
                qPrintable(QStringLiteral("with %1 more of %2 open files each")
                               .arg(holders.size())
                               .arg(FilesEach)),
                loaded, cutShortLoaded, Opens);
    std::printf("%-44s %10.4f  (%d processes)\n", "a whole look, without its deadline",
                wholeSeconds, scan.processes);
    std::printf("serial-port-scan: oeffnen with %d more processes of %d open files each takes "
                "%.1f times as long as with none (%.4f s against %.4f s; the check stops at "
                "%.1f s)\n",
                int(holders.size()), FilesEach, loaded / alone, loaded, alone,
                double(SerialPortUsers::ScanDeadline.count()) / 1000.0);
    return 0;
}
