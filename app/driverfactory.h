// SPDX-License-Identifier: MIT
#pragma once

#include "commandline.h"
#include "driver/driver.h"

#include <QString>

#include <memory>

class SimulatedDriver;

// The backend chosen on the command line, and the tracing layer around it if asked for.
struct DriverSelection {
    std::unique_ptr<Driver> backend;
    std::unique_ptr<Driver> tracing;
    // The backend again when it is the simulated one, for views of its modules.
    SimulatedDriver *simulated = nullptr;

    Driver &driver() const { return tracing ? *tracing : *backend; }
};

// Fails (empty backend and an error) only for a backend this build lacks.
DriverSelection makeDriver(const PanelOptions &options, QString *error);
