// SPDX-License-Identifier: MIT
#pragma once

#include "driverproblem.h"

#include <QString>
#include <QStringView>

// The file that grants desktop users access to the modules; named when access is denied.
inline constexpr char UdevRuleFile[] = "60-orvant-panel.rules";

// A backend's problem as the program that speaks to the user says it: what happened, then
// what the user can do about it, chosen by its kind. tryAgain is how the user tries once
// more in that program ("press \"öffnen\" again" in the panel, "run the check again" in the
// module check). Backends keep only what happened; they tell nobody.
QString problemSentence(const DriverProblem &problem, QStringView tryAgain);
