// SPDX-License-Identifier: MIT
#include "paneloperations.h"

#include "main/tfrm_main.h"
#include "testsupport.h"

#include <QStringList>
#include <QTest>

using namespace Qt::StringLiterals;

// Sets up the window, runs operations and collects its visible texts for table-driven tests. The
// before and after columns hold exactly what reports() builds, so a change to its field order or
// separator must be carried into each row.
void prepareLines(TFRM_Main &f) {
    chooseDirections(f, u"EAAAAAAE"_s);
    chooseOutputs(f, u"00000010"_s);
}

void performRepeatably(TFRM_Main &f, PanelOperation operation) {
    perform(f, operation);
    // Only D1 is chosen here: chooseOutputs() skips each "0", so a choice on another line would
    // stay.
    if (operation == PanelOperation::SetOutputs)
        chooseOutputs(f, u"00000010"_s);
}

QString reports(const TFRM_Main &f) {
    return QStringList{f.ED_count->text(), f.ED_state->text(), f.PAN_Baud->caption(),
                       f.BUT_BitMode->text()}
        .join(u" | "_s);
}

void addPulledOutRows() {
    QTest::addColumn<PanelOperation>("operation");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // The two spaces between bars stand for an empty rate caption, which reports() still joins as
    // a field of its own.
    const QString opened = u"Anzahl | geöffnet |  | Konfiguration programmieren"_s;
    QTest::newRow("suchen") << PanelOperation::Search
                            << u"1 | geöffnet |  | Konfiguration programmieren"_s
                            << u"0 | geöffnet |  | Konfiguration programmieren"_s;
    QTest::newRow("öffnen") << PanelOperation::Open << opened
                            << u"Anzahl | geschlossen |  | Konfiguration programmieren"_s;
    QTest::newRow("Baudrate") << PanelOperation::Rate
                              << u"Anzahl | geöffnet | 9600 | Konfiguration programmieren"_s
                              << u"Anzahl | geöffnet | Fehler | Konfiguration programmieren"_s;
    QTest::newRow("Konfiguration")
        << PanelOperation::Mode << u"Anzahl | geöffnet |  | Mode gesetzt"_s
        << u"Anzahl | geöffnet |  | Fehler!"_s;
    // From here on both columns are equal: these four operations are expected to leave the texts
    // alone even with the module gone.
    QTest::newRow("alle auf 1") << PanelOperation::AllHigh << opened << opened;
    QTest::newRow("alle auf 0") << PanelOperation::AllLow << opened << opened;
    QTest::newRow("Setzen") << PanelOperation::SetOutputs << opened << opened;
    QTest::newRow("Trennen") << PanelOperation::Close << opened << opened;
}
