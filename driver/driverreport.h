// SPDX-License-Identifier: MIT
#pragma once

#include "driverproblem.h"

#include <QString>

// Tells the user, in one line on stderr, why a backend cannot do its work (a library that is
// missing, a device the user may not open), and returns the problem for the backend to keep
// as its lastProblem(). The calls themselves only return a status.
DriverProblem reportDriverProblem(DriverProblemKind kind, const QString &text);
