// SPDX-License-Identifier: MIT
#include "driverreport.h"

namespace {

// Builds the sentence that tells the user about a driver problem. problemSentence takes what
// happened from the problem itself and appends advice chosen by its kind, with the caller's
// wording for another try worked into it.
QString advice(DriverProblemKind kind, QStringView tryAgain) {
    switch (kind) {
    case DriverProblemKind::None:
        break;
    case DriverProblemKind::LibraryMissing:
    case DriverProblemKind::LibraryIncomplete:
        return QStringLiteral("no module can be reached");
    case DriverProblemKind::NoPermission:
        return QStringLiteral("install the udev rule %1 (see README, \"Real hardware\") and "
                              "plug the module in again")
            .arg(QString::fromLatin1(UdevRuleFile));
    case DriverProblemKind::HeldElsewhere:
        return QStringLiteral("close that program and ") + tryAgain.toString();
    case DriverProblemKind::SerialPortInUse:
        return QStringLiteral("close it there first, then ") + tryAgain.toString();
    case DriverProblemKind::GivingBack:
        return tryAgain.toString() +
               QStringLiteral(" in a few seconds, or unplug the module and plug it in again");
    case DriverProblemKind::KernelBusy:
        return tryAgain.toString() + QStringLiteral(" in a few seconds");
    }
    return {};
}

} // namespace

QString problemSentence(const DriverProblem &problem, QStringView tryAgain) {
    // Without a text there is no sentence, even when the kind is set.
    if (problem.text.isEmpty())
        return {};
    const QString what = advice(problem.kind, tryAgain);
    // The full stop is added here, so text should come without one. KernelBusy with "run the check
    // again" ends in "; run the check again in a few seconds."
    return what.isEmpty() ? problem.text + QLatin1Char('.')
                          : problem.text + QStringLiteral("; ") + what + QLatin1Char('.');
}
