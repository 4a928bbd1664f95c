// SPDX-License-Identifier: MIT
#include "panelsteps.h"

#include "main/tfrm_main.h"
#include "testsupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Turns operations and strings of eight characters into clicks and choices in the window. The
// strings put D7 first, while the loops count lines from D0, so each index is mirrored.
// chooseDirections() and directionChoices() share the letters "E" and "A" and must keep the same
// order.
QString operationName(PanelOperation operation) {
    switch (operation) {
    case PanelOperation::Search:
        return u"suchen"_s;
    case PanelOperation::Open:
        return u"öffnen"_s;
    case PanelOperation::Rate:
        return u"CB_Baud"_s;
    case PanelOperation::Mode:
        return u"Konfiguration programmieren"_s;
    case PanelOperation::AllHigh:
        return u"Alle Ausgänge auf 1"_s;
    case PanelOperation::AllLow:
        return u"Alle Ausgänge auf 0"_s;
    case PanelOperation::SetOutputs:
        return u"Setzen der Ausgänge"_s;
    case PanelOperation::Close:
        return u"Trennen"_s;
    }
    return {};
}

// The rate matters for Rate alone; the other operations ignore it.
void perform(TFRM_Main &f, PanelOperation operation, const QString &rate) {
    switch (operation) {
    case PanelOperation::Search:
        click(f.but_search);
        break;
    case PanelOperation::Open:
        click(f.but_open);
        break;
    case PanelOperation::Rate:
        chooseFromList(f.CB_Baud, rate);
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
        break;
    case PanelOperation::Close:
        click(f.BUT_discon);
        break;
    }
}

void chooseDirections(TFRM_Main &f, const QString &choices) {
    // A failed check returns from this function only, so the caller carries on. The length check
    // also keeps the index below within range.
    QCOMPARE(choices.size(), 8);
    for (int line = 0; line < 8; ++line) {
        const QChar choice = choices.at(7 - line);
        // Characters are checked as they are used: in "EAAAAAXE", D0 is already chosen when the
        // "X" for D1 fails.
        QVERIFY2(choice == u'E' || choice == u'A' || choice == u'-', qPrintable(choices));
        if (choice != u'-')
            chooseItem(f.directionGroup(line), choice == u'E' ? 0 : 1);
    }
}

void chooseOutputs(TFRM_Main &f, const QString &lines) {
    QCOMPARE(lines.size(), 8);
    for (int line = 0; line < 8; ++line) {
        const QChar choice = lines.at(7 - line);
        QVERIFY2(choice == u'1' || choice == u'0', qPrintable(lines));
        // A "0" does not clear a line, it only leaves it as it is.
        if (choice == u'1')
            chooseItem(f.outputGroup(line), 0);
    }
}

// Bit 7 comes first, so 0x81 gives "EAAAAAAE", which chooseDirections() takes as it stands.
QString directionChoices(std::uint8_t outputs) {
    QString choices;
    for (int line = 7; line >= 0; --line)
        choices.append((outputs >> line) & 1 ? u'E' : u'A');
    return choices;
}
