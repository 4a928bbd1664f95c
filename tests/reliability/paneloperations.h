// SPDX-License-Identifier: MIT
#pragma once

#include "panelsteps.h"

#include <QString>

class TFRM_Main;

// The window's operations for fault tests on every backend.

// Chooses every direction ("E" for D0 and D7, "A" for the rest) and output D1, so that
// programming the mode (mask 0x81) and setting the outputs (0x02) reach the driver.
void prepareLines(TFRM_Main &form);

// perform() with 9600 as the rate; setting the outputs chooses D1 again afterwards, so that
// the operation can be repeated with the same byte.
void performRepeatably(TFRM_Main &form, PanelOperation operation);

// Every text that an operation can write: count | state | rate caption | mode button.
QString reports(const TFRM_Main &form);

// Columns operation, before and after, and a row per operation: what reports() shows after the
// operation with the module plugged in (opened first, where the operation is not the open),
// and after the same operation once the module has been pulled out.
void addPulledOutRows();
