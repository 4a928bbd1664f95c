// SPDX-License-Identifier: MIT
#include "windowreason.h"

#include "driver/driverreport.h"

namespace {

// „name“
QString quoted(QStringView name) {
    return QStringLiteral("„") + name.toString() + QStringLiteral("“");
}

// "a, b oder c"
QString alternatives(QStringList words) {
    // An empty list gives an empty string and a single word comes back unchanged. The return here
    // also keeps takeLast() below from running on an empty list.
    if (words.size() < 2)
        return words.join(QString());
    // The list is passed by value, so taking its last word leaves the caller's list whole. For a,
    // b, c this leaves "a, b" to be joined, then adds " oder c".
    const QString last = words.takeLast();
    return words.join(QStringLiteral(", ")) + QStringLiteral(" oder ") + last;
}

// "das FTDI-Modul an USB-Bus 001, Gerät 002"
QString moduleName(const QStringList &values) {
    // Both positions are read unchecked, so a caller has to make sure of at least two values
    // first.
    return QStringLiteral("das FTDI-Modul an USB-Bus %1, Gerät %2").arg(values.at(0), values.at(1));
}

// What happened, from the problem's values; empty where they do not suffice.
QString whatHappened(const DriverProblem &problem) {
    const QStringList &values = problem.values;
    // A case with too few values breaks out to the empty return at the end, and windowReason()
    // then falls back on the problem's own text.
    switch (problem.kind) {
    case DriverProblemKind::None:
        break;
    case DriverProblemKind::NoPermission:
        if (values.size() >= 2)
            return QStringLiteral("Keine Berechtigung, %1 zu öffnen").arg(moduleName(values));
        break;
    case DriverProblemKind::HeldElsewhere:
        if (values.size() >= 2)
            return QStringLiteral("%1 ist belegt: ein anderes Programm hat es in Besitz (ein "
                                  "zweites Testprogramm oder ein Programm mit libusb)")
                .arg(moduleName(values));
        break;
    case DriverProblemKind::GivingBack:
        if (values.size() >= 2)
            return QStringLiteral("%1 wird noch an den seriellen Treiber des Kernels (ftdi_sio) "
                                  "zurückgegeben, der auf eine Antwort des Moduls wartet")
                .arg(moduleName(values));
        break;
    case DriverProblemKind::KernelBusy:
        return QStringLiteral("Die USB-Module antworten gerade nicht: der Kernel hält ein Modul, "
                              "während er ihm seinen seriellen Treiber (ftdi_sio) zuordnet, "
                              "vielleicht für ein anderes Programm");
    case DriverProblemKind::SerialPortInUse:
        // The values come as bus, device, port, holder, but the sentence names the port first,
        // hence the changed order of the arguments.
        if (values.size() >= 4)
            return QStringLiteral("Die serielle Schnittstelle %1 des FTDI-Moduls an USB-Bus %2, "
                                  "Gerät %3 ist in %4 geöffnet")
                .arg(values.at(2), values.at(0), values.at(1), values.at(3));
        break;
    case DriverProblemKind::LibraryMissing:
        // A single value stands for a path that is not absolute. With two or more, the second is
        // the detail shown in brackets and the rest are the folders.
        if (values.size() == 1)
            return QStringLiteral("Die D2XX-Bibliothek %1 ist kein absoluter Pfad")
                .arg(quoted(values.at(0)));
        if (values.size() >= 2) {
            // Exactly two values leave no folders, and the sentence reads "konnte nicht geladen
            // werden". Folders /a and /b make it "konnte nicht aus /a oder /b geladen werden"; the
            // space before "aus" belongs to the inserted part, so none is doubled when it is
            // empty.
            const QStringList folders = values.mid(2);
            const QString from =
                folders.isEmpty() ? QString() : QStringLiteral(" aus ") + alternatives(folders);
            return QStringLiteral("Die D2XX-Bibliothek %1 konnte nicht%2 geladen werden (%3)")
                .arg(quoted(values.at(0)), from, values.at(1));
        }
        break;
    case DriverProblemKind::LibraryIncomplete:
        // The first value is the library, the others are what it lacks: two values take the
        // singular "fehlt", three or more "fehlen".
        if (values.size() >= 2)
            return QStringLiteral("Der D2XX-Bibliothek %1 %2 %3")
                .arg(quoted(values.at(0)),
                     values.size() == 2 ? QStringLiteral("fehlt") : QStringLiteral("fehlen"),
                     values.mid(1).join(QStringLiteral(", ")));
        break;
    }
    return {};
}

// The second half of the sentence, without its full stop. It depends on the kind alone, so it also
// follows a fallback text.
QString advice(DriverProblemKind kind, QStringView button) {
    const QString again = QStringLiteral("erneut %1 drücken").arg(quoted(button));
    switch (kind) {
    case DriverProblemKind::None:
        break;
    case DriverProblemKind::LibraryMissing:
    case DriverProblemKind::LibraryIncomplete:
        return QStringLiteral("kein Modul ist erreichbar");
    case DriverProblemKind::NoPermission:
        return QStringLiteral("die udev-Regel %1 installieren (siehe README, „Real hardware“) "
                              "und das Modul neu einstecken")
            .arg(QString::fromLatin1(UdevRuleFile));
    case DriverProblemKind::HeldElsewhere:
        return QStringLiteral("dieses Programm schließen und ") + again;
    case DriverProblemKind::SerialPortInUse:
        return QStringLiteral("sie dort zuerst schließen, dann ") + again;
    case DriverProblemKind::GivingBack:
        return QStringLiteral("in einigen Sekunden ") + again +
               QStringLiteral(" oder das Modul abziehen und wieder einstecken");
    case DriverProblemKind::KernelBusy:
        return QStringLiteral("in einigen Sekunden ") + again;
    }
    return {};
}

} // namespace

// An empty problem text gives an empty reason, which clears the control's tool tip. Past that
// check the first half cannot be empty, so its first letter can be capitalised: "das FTDI-Modul"
// becomes "Das FTDI-Modul".
QString windowReason(const DriverProblem &problem, QStringView button) {
    if (problem.text.isEmpty())
        return {};
    QString what = whatHappened(problem);
    if (what.isEmpty())
        what = problem.text;
    // A sentence of its own in the tool tip, where the line on stderr follows "orvant-panel: ".
    what[0] = what.at(0).toUpper();
    const QString then = advice(problem.kind, button);
    return then.isEmpty() ? what + QLatin1Char('.')
                          : what + QStringLiteral("; ") + then + QLatin1Char('.');
}
