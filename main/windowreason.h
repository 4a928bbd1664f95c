// SPDX-License-Identifier: MIT
#pragma once

#include "driver/driverproblem.h"

#include <QString>
#include <QStringView>

// A driver's problem as the window tells it, in German as the window's own texts are: what
// happened, then what the user can do, chosen by its kind ("… erneut „öffnen“ drücken"; button
// is the one that tries the call once more). What happened is worded from the problem's
// values; a problem without them keeps its own text and gets the German advice.
QString windowReason(const DriverProblem &problem, QStringView button);
