// SPDX-License-Identifier: MIT
#pragma once

#include "driver/driver.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <span>

struct PanelOptions;

// One driver backend the panel can run on, as the command line offers it.
struct Backend {
    // The value of --driver.
    const char *name;
    // What it is, in a few words, for --help.
    const char *help;
    // Whether it takes --modules (virtual modules).
    bool virtualModules;
    // Makes the backend; fails with an empty pointer and an error when this build lacks it.
    std::unique_ptr<Driver> (*make)(const PanelOptions &options, QString *error);

    QString displayName() const { return QString::fromLatin1(name); }
};

// Every backend, in the order the help names them.
std::span<const Backend> backends();
// The backend used when no --driver option is given: the platform's own way to the module.
const Backend &defaultBackend();
// The backend of that name, or null.
const Backend *findBackend(QStringView name);
