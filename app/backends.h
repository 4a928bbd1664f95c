// SPDX-License-Identifier: MIT
#pragma once

#include "driver/driver.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <span>

class CallTrace;
class ObservedDriver;
class SimulatedDriver;

// A driver the panel runs on: the backend, the layer around it that hands each call to its
// observers, and the trace among them if asked for.
struct DriverSelection {
    DriverSelection();
    DriverSelection(DriverSelection &&) noexcept;
    // The trace is registered with the layer it watches: a selection is made once, not
    // replaced.
    DriverSelection &operator=(DriverSelection &&) = delete;
    ~DriverSelection();

    std::unique_ptr<Driver> backend;
    // Every call of the panel passes here (the problem lines watch it too).
    std::unique_ptr<ObservedDriver> observed;
    // Goes before the layer it watches.
    std::unique_ptr<CallTrace> tracing;
    // The backend again when it is the simulated one, for views of its modules.
    SimulatedDriver *simulated = nullptr;

    Driver &driver() const;
};

// One driver backend the panel can run on, as the command line offers it.
struct Backend {
    // The value of --driver.
    const char *name;
    // What it is, in a few words, for --help.
    const char *help;
    // Whether it takes --modules (virtual modules).
    bool virtualModules;
    // Makes the backend, with that many modules when it has virtual ones; fails with an empty
    // selection and an error when this build lacks it. Leaves the layer around it out.
    DriverSelection (*make)(int modules, QString *error);
    // What the program starts for this backend before the application object exists (and so
    // before any thread), or null: the libftdi backend's watcher, which gives the modules
    // back however the program ends.
    void (*beforeApplication)();

    QString displayName() const { return QString::fromLatin1(name); }
};

// Every backend, in the order the help names them.
std::span<const Backend> backends();
// The backend used when no --driver option is given: the platform's own way to the module.
const Backend &defaultBackend();
// The backend of that name, or null.
const Backend *findBackend(QStringView name);

// The backend made with that many virtual modules (when it has them), the layer around it that
// hands each call to its observers and, when trace is set, the trace on that layer. Fails
// (empty backend and an error) only for a backend this build lacks.
DriverSelection makeDriver(const Backend &backend, int modules, bool trace, QString *error);
