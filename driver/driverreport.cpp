// SPDX-License-Identifier: MIT
#include "driverreport.h"

#include <QtGlobal>

void reportDriverProblem(const QString &message) {
    qWarning("orvant-panel: %s", qUtf8Printable(message));
}
