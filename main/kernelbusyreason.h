// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

// The window's reason, in German, for a count or an open refused because the kernel held the
// USB modules past the call's bound (DriverProblemKind::KernelBusy): its serial driver was
// being bound to a module, perhaps for another program. button is the one to press again.
QString kernelBusyReason(QStringView button);
