// SPDX-License-Identifier: MIT
#pragma once

#include "driver/drivercall.h"
#include "driver/ftstatus.h"
#include "panelsteps.h"

#include <QString>

#include <cstdint>
#include <random>
#include <vector>

// One thing a user (or the module under the user's hands) does to the panel.
enum class UserAction {
    // One of the window's operations, as ModelStep::operation names it; the rate is chosen
    // from the popup list by its row.
    Operate,
    StepRateWithKey,
    TypeRate,
    ChooseDirection,
    ChooseDirectionRow,
    ChooseOutput,
    TypeCount,
    TypeState,
    InjectFault,
    ClearFaults,
    Unplug,
    Replug,
};

// Keys that step through the closed rate list.
enum class RateKey { Down, Up, PageDown, PageUp };

struct ModelStep {
    UserAction action = UserAction::Operate;
    PanelOperation operation = PanelOperation::Search;
    // Rate row (popup), line (radio items), module (unplug, replug) or, for a whole direction
    // row, the pattern: bit n set chooses "E" for Dn.
    int index = 0;
    // Direction item: 0 "E" (output), 1 "A" (input).
    int item = 0;
    RateKey key = RateKey::Down;
    QString text;
    // Typing: add to the end instead of replacing everything; finish with Return.
    bool append = false;
    bool confirm = false;
    DriverFunction function = DriverFunction::ListDevices;
    FT_STATUS status = FT_OK;
    bool persistent = false;
};

using ModelSequence = std::vector<ModelStep>;

// A readable line for a failure report, such as `type "96" into CB_Baud, Return`.
QString describeStep(const ModelStep &step);

// Random steps; the rate list's entries are needed to type some of them.
ModelStep randomStep(std::mt19937_64 &random, int moduleCount, const QStringList &rates);
