// SPDX-License-Identifier: MIT
#pragma once

#include "modelstep.h"

#include <QString>

#include <functional>
#include <optional>

class SimulatedDriver;

struct SequenceFailure {
    // Position of the step after which window or driver record disagreed with the model.
    int step = -1;
    QString message;
};

// Runs a sequence through a fresh, shown window on a simulated driver with moduleCount
// modules, with real clicks and key presses, and holds window and call record against the
// reference model after every step. prepare, when given, may tamper with the driver before
// the first step, behind the model's back.
std::optional<SequenceFailure>
runSequence(int moduleCount, const ModelSequence &steps,
            const std::function<void(SimulatedDriver &)> &prepare = {});

// The rate list's entries as the window offers them.
QStringList rateEntries();
