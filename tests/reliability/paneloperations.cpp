// SPDX-License-Identifier: MIT
#include "paneloperations.h"

#include "main/tfrm_main.h"
#include "testsupport.h"

#include <QStringList>
#include <QTest>

void prepareLines(TFRM_Main &f) {
    chooseDirections(f, u"EAAAAAAE"_qs);
    chooseOutputs(f, u"00000010"_qs);
}

void performRepeatably(TFRM_Main &f, PanelOperation operation) {
    perform(f, operation);
    if (operation == PanelOperation::SetOutputs)
        chooseOutputs(f, u"00000010"_qs);
}

QString reports(const TFRM_Main &f) {
    return QStringList{f.ED_count->text(), f.ED_state->text(), f.PAN_Baud->caption(),
                       f.BUT_BitMode->text()}
        .join(u" | "_qs);
}

void addPulledOutRows() {
    QTest::addColumn<PanelOperation>("operation");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const QString opened = u"Anzahl | geöffnet |  | Konfiguration programmieren"_qs;
    QTest::newRow("suchen") << PanelOperation::Search
                            << u"1 | geöffnet |  | Konfiguration programmieren"_qs
                            << u"0 | geöffnet |  | Konfiguration programmieren"_qs;
    QTest::newRow("öffnen") << PanelOperation::Open << opened
                            << u"Anzahl | geschlossen |  | Konfiguration programmieren"_qs;
    QTest::newRow("Baudrate") << PanelOperation::Rate
                              << u"Anzahl | geöffnet | 9600 | Konfiguration programmieren"_qs
                              << u"Anzahl | geöffnet | Fehler | Konfiguration programmieren"_qs;
    QTest::newRow("Konfiguration")
        << PanelOperation::Mode << u"Anzahl | geöffnet |  | Mode gesetzt"_qs
        << u"Anzahl | geöffnet |  | Fehler!"_qs;
    QTest::newRow("alle auf 1") << PanelOperation::AllHigh << opened << opened;
    QTest::newRow("alle auf 0") << PanelOperation::AllLow << opened << opened;
    QTest::newRow("Setzen") << PanelOperation::SetOutputs << opened << opened;
    QTest::newRow("Trennen") << PanelOperation::Close << opened << opened;
}
