// SPDX-License-Identifier: MIT
// module_check_testbed: orvant-module-check as it runs (runModuleCheckProgram(): its command
// line, signals, table and exit codes), for the tests that start it on the emulated FT232R
// under umockdev-wrapper. One thing differs: its look for programs on the module's serial
// port goes through the testbed's /dev and a /proc that holds this process alone, so that the
// check costs the same on every machine, however many processes run there (as
// EmulatedFt232r::serialPortRoots() does for a backend inside a test).

#include "checkprogram.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>

int main(int argc, char **argv) {
    // The testbed's root, which umockdev hands to the processes it starts.
    const QString testbed = qEnvironmentVariable("UMOCKDEV_DIR");
    if (testbed.isEmpty()) {
        std::fputs("module_check_testbed: runs only in a testbed of umockdev (UMOCKDEV_DIR is "
                   "not set)\n",
                   stderr);
        return 125;
    }
    const QTemporaryDir proc;
    const QString pid = QString::number(::getpid());
    if (!proc.isValid() || !QFile::link(QStringLiteral("/proc/") + pid, proc.filePath(pid))) {
        std::fputs("module_check_testbed: cannot make a /proc of its own\n", stderr);
        return 125;
    }
    return runModuleCheckProgram(
        argc, argv, {QStringLiteral("/sys"), proc.path(), testbed + QStringLiteral("/dev")});
}
