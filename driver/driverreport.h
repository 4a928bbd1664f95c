// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Tells the user, in one line on stderr, why a backend cannot do its work (a library that is
// missing, a device the user may not open). The calls themselves only return a status.
void reportDriverProblem(const QString &message);
