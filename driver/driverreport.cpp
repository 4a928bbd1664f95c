// SPDX-License-Identifier: MIT
#include "driverreport.h"

#include <QtGlobal>

DriverProblem reportDriverProblem(DriverProblemKind kind, const QString &text) {
    qWarning("orvant-panel: %s", qUtf8Printable(text));
    return DriverProblem{kind, text};
}
