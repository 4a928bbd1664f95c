// SPDX-License-Identifier: MIT
#pragma once

#include "backends.h"

#include <QString>
#include <QStringList>

struct PanelOptions {
    const Backend *driver = &defaultBackend();
    // Number of virtual modules; only with a backend that has them.
    int modules = 1;
    // The module that "öffnen" opens, counted from 0 in the order the driver counts them.
    int device = 0;
    // The serial number of the module that "öffnen" opens instead; empty to open by number.
    QString serial;
    bool trace = false;
    // With a backend for real modules: the view of the module opened, its lines read from it.
    bool view = false;
};

struct CommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Fail };

    Action action = Action::Run;
    PanelOptions options;
    // Help or version text for ShowHelp and ShowVersion, the error (one line) for Fail.
    QString text;
};

// arguments: the whole command line, program name first.
CommandLine parseCommandLine(const QStringList &arguments);
