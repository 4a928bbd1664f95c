// SPDX-License-Identifier: MIT
#include "kernelbusyreason.h"

// Builds the German message asking the user to try again in a few seconds; arg() puts the button's
// label in place of %1.
QString kernelBusyReason(QStringView button) {
    return QStringLiteral("Die USB-Module antworten gerade nicht: der Kernel hält ein Modul, "
                          "während er ihm seinen seriellen Treiber (ftdi_sio) zuordnet, "
                          "vielleicht für ein anderes Programm; in einigen Sekunden erneut "
                          "„%1“ drücken.")
        .arg(button);
}
