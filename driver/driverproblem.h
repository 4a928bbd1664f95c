// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// Why a backend could not do what it was asked, where the user can do something about it:
// install a library, a udev rule, or close the program that has the module.
enum class DriverProblemKind {
    None,
    // The vendor library is not there, or not where the backend looked for it.
    LibraryMissing,
    // The vendor library is there but lacks functions the panel calls.
    LibraryIncomplete,
    // The user may not open the module's device node (no udev rule).
    NoPermission,
    // Another program holds the module, or the kernel's serial driver will not let it go.
    HeldElsewhere,
    // Another program has the module's serial port open.
    SerialPortInUse,
    // The module is still being given back to the kernel's serial driver, whose probe waits
    // for the module to answer.
    GivingBack,
    // The kernel held the USB devices past the call's bound while it bound a driver to a
    // module, perhaps for another program.
    KernelBusy,
};

struct DriverProblem {
    DriverProblemKind kind = DriverProblemKind::None;
    // What happened, in the user's words and without what to do about it: "no permission to
    // open the FTDI module on USB bus 001, device 002". The program that tells the user adds
    // the advice by kind (driverreport.h).
    QString text;
    // What text names, for a program that tells the problem in words of its own (the panel's
    // window speaks German), by kind:
    // - NoPermission, HeldElsewhere, GivingBack: the USB bus and device, as lsusb writes them
    //   ("001", "002");
    // - SerialPortInUse: bus, device, the serial port and the programs that have it open
    //   ("minicom (pid 812)", ...);
    // - LibraryMissing: the library and, when loading it failed, what the system said and
    //   the folders it was looked for in, if any; the library alone when it was given as a
    //   relative path;
    // - LibraryIncomplete: the library and the functions it lacks.
    // Empty where a problem was made without them.
    QStringList values = {};

    bool isNone() const { return kind == DriverProblemKind::None; }
    bool operator==(const DriverProblem &) const = default;
};
