// SPDX-License-Identifier: MIT
#pragma once

// What the kernel leg's tests share: where the guest put the build and the results, the
// FTDI chip in sysfs, the host outside the guest, and the program clicked through
// panel_remote.

#include "remotepanel.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace KernelLeg {

inline constexpr int Timeout = 30000;
// The program's start-up under QEMU without KVM, on a loaded machine, is slow.
inline constexpr int StartTimeout = 120000;

// Empty outside the guest of scripts/test-kernel.sh.
QString resultsDirectory();
QString buildDirectory();
QByteArray readAll(const QString &path);

// The chip (0403:6001) in sysfs: its directory in /sys/bus/usb/devices, or empty when none is
// plugged.
QString chipDirectory();
// The driver of the chip's interface 0 ("ftdi_sio", "usbfs" while a program holds it), empty
// for none, "unplugged" without the chip.
QString interfaceDriver();
QStringList ttyNodes();
// Waits until the kernel's serial driver is bound to the chip and its port is /dev/ttyUSB0,
// the only one.
bool serialPortBack(int timeout = Timeout);
// ftdi_sio has the chip and its tty again.
bool probeOver();
// How many probes of ftdi_sio have ended on a chip that answers none of its reads, as the
// kernel logs it (its GPIO set-up, the probe's last step, failing).
int stoppedProbesEnded();
QString sysfsState();

// Asks the script outside the guest to unplug or replug QEMU's chip (QEMU's device_del,
// device_add) and waits for its answer.
bool askHost(const QString &request);

// The program on its own start-up, clicked through panel_remote, on the libftdi backend.
class Panel : public RemotePanel {
public:
    // As root, or as `user` from `program`: a copy of panel_remote that the user can reach;
    // with more options after --driver libftdi if given.
    explicit Panel(uid_t user = 0, const QString &program = {}, const QStringList &options = {});

    bool isReady() { return ready(StartTimeout) == QStringLiteral("ready"); }
};

} // namespace KernelLeg
