// SPDX-License-Identifier: MIT
#pragma once

#include "linestate.h"

#include "app/backends.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// What one run of orvant-io is asked to do, as its command line says it.
struct IoRequest {
    enum class Command { List, Read, Set, Write };
    // How the module is chosen: the only one attached, its number, its serial number, or
    // its USB bus and port path.
    enum class Choice { Only, Number, Serial, UsbPath };

    Command command = Command::Read;
    Choice choice = Choice::Only;
    int device = 0;
    QString serial;
    QString usbPath;
    const Backend *driver = &defaultBackend();
    // Virtual modules, for the simulated driver only.
    int modules = 1;
    bool json = false;
    bool trace = false;
    // For set and write: what changes.
    LineChange change;
    // For read: the lines whose levels are asked for (bit n for Dn); none for all eight.
    std::uint8_t readLines = 0;
};

// The command line parsed, or what ends the program before it touches a module.
struct IoCommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Fail };

    Action action = Action::Run;
    IoRequest request;
    // The help or version text, or the error (one line) for Fail.
    QString text;
};

// arguments: the whole command line, the program's name first.
IoCommandLine parseIoCommandLine(const QStringList &arguments);
