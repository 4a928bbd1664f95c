#pragma once

#include <QString>
#include <QStringList>

enum class DriverKind { Simulated, Libftdi, D2xx };

struct PanelOptions {
    DriverKind driver = DriverKind::Simulated;
    // Number of virtual modules; only with the simulated driver.
    int modules = 1;
    bool trace = false;
};

struct CommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Fail };

    Action action = Action::Run;
    PanelOptions options;
    // Help or version text for ShowHelp and ShowVersion, the error for Fail.
    QString text;
};

// The driver used when no --driver option is given.
DriverKind defaultDriverKind();
QString driverName(DriverKind kind);

// arguments: the whole command line, program name first.
CommandLine parseCommandLine(const QStringList &arguments);
