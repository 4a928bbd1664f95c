// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>

class TFRM_Main;

// The window's eight operations, each started as the user starts it: a click on its button,
// or an entry chosen from the baud rate list.
enum class PanelOperation { Search, Open, Rate, Mode, AllHigh, AllLow, SetOutputs, Close };

// The caption of the operation's button ("suchen", ...), or "CB_Baud" for the rate list.
QString operationName(PanelOperation operation);

// Starts the operation. Rate chooses `rate` from the list; the others click their button.
void perform(TFRM_Main &form, PanelOperation operation,
             const QString &rate = QStringLiteral("9600"));

// Chooses the directions of the upper row by clicking its items. The choices are written D7
// first, as the row stands in the window: 'E' output (first item), 'A' input (second item),
// '-' leaves the line's group as it is. "EAAAAAAE" makes D7 and D0 outputs.
void chooseDirections(TFRM_Main &form, const QString &choices);

// Chooses lines of the lower row by clicking their item, written D7 first: '1' chooses the
// line, '0' leaves it as it is. "00000010" chooses D1.
void chooseOutputs(TFRM_Main &form, const QString &lines);

// The choices for chooseDirections() that make the lines of `outputs` (bit n for Dn) outputs
// and all others inputs: 0x81 gives "EAAAAAAE".
QString directionChoices(std::uint8_t outputs);
