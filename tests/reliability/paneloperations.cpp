#include "paneloperations.h"

#include "main/tfrm_main.h"
#include "testsupport.h"

#include <QStringList>
#include <QTest>

void prepareLines(TFRM_Main &f) {
    for (TRadioGroup *group : {f.RG_D1, f.RG_D2, f.RG_D3, f.RG_D4, f.RG_D5, f.RG_D6})
        chooseItem(group, 1);
    chooseItem(f.RG_D0, 0);
    chooseItem(f.RG_D7, 0);
    chooseItem(f.RG2_D1, 0);
}

void perform(TFRM_Main &f, PanelOperation operation) {
    switch (operation) {
    case PanelOperation::Search:
        click(f.but_search);
        break;
    case PanelOperation::Open:
        click(f.but_open);
        break;
    case PanelOperation::Rate:
        chooseFromList(f.CB_Baud, u"9600"_qs);
        break;
    case PanelOperation::Mode:
        click(f.BUT_BitMode);
        break;
    case PanelOperation::AllHigh:
        click(f.BUTT_ALL1);
        break;
    case PanelOperation::AllLow:
        click(f.BUT_ALL0);
        break;
    case PanelOperation::SetOutputs:
        click(f.BUT_Setbit);
        chooseItem(f.RG2_D1, 0);
        break;
    case PanelOperation::Close:
        click(f.BUT_discon);
        break;
    }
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
