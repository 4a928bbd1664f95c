// SPDX-License-Identifier: MIT
// orvant-io's whole time as a process, for each command on a healthy module: the emulated
// FT232R on the libftdi backend (start-up, the count, the serial port's check, the open, the
// calls, the close and the give-back to the serial driver) and the simulated module, which
// leaves the USB part out. Runs under umockdev-wrapper.

#include "emulatedft232r.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Runs = 21;

struct Command {
    const char *name;
    QStringList arguments;
};

// The median of the runs' wall-clock times in milliseconds, or -1 when a run failed.
double medianMs(const QStringList &arguments, const QProcessEnvironment &environment) {
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        QProcess process;
        process.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        process.start(QString::fromUtf8(BENCH_ORVANT_IO), arguments);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            std::fprintf(stderr, "orvant-io %s: %s\n", qPrintable(arguments.join(u' ')),
                         qPrintable(QString::fromLocal8Bit(process.readAllStandardError())));
            return -1;
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int processCount() {
    int count = 0;
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool number = false;
        entry.toInt(&number);
        count += number ? 1 : 0;
    }
    return count;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const QString unavailable = EmulatedFt232r::unavailableReason();
    if (!unavailable.isEmpty()) {
        std::printf("orvant-io: not measured (%s)\n", qPrintable(unavailable));
        return 0;
    }
    EmulatedFt232r device;
    if (!device.isValid()) {
        std::printf("orvant-io: not measured (%s)\n", qPrintable(device.error()));
        return 0;
    }
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());

    const std::vector<Command> commands = {
        {"list", {u"list"_s}},
        {"read", {u"read"_s}},
        {"set", {u"set"_s, u"D3=1"_s}},
        {"write", {u"write"_s, u"0xA5"_s}},
    };
    std::printf("orvant-io, whole process, median of %d runs (%d processes on the machine)\n", Runs,
                processCount());
    std::printf("%-8s %16s %12s\n", "command", "emulated FT232R", "simulated");
    std::vector<std::pair<const char *, double>> figures;
    for (const Command &command : commands) {
        const double usb = medianMs(command.arguments, environment);
        const double simulated =
            medianMs(QStringList{u"--driver"_s, u"simulated"_s} + command.arguments, environment);
        std::printf("%-8s %13.1f ms %9.1f ms\n", command.name, usb, simulated);
        figures.emplace_back(command.name, usb);
    }
    std::printf("  (the serial driver bound again after every run: %s)\n",
                qPrintable(device.boundDriver()));
    for (const auto &[name, ms] : figures)
        std::printf("orvant-io-%s: %.1f ms a run on the emulated FT232R, start to end\n", name, ms);
    return 0;
}
