// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

#include <array>

class TFRM_Main;

// Everything the window shows that an operation may change, plus the fixed texts: what the
// reference model expects and what is read back from the real window, in one form.
struct WindowView {
    QString count;
    QString state;
    bool rateEnabled = false;
    bool rateLabelEnabled = false;
    int rateIndex = -1;
    QString rateText;
    int rateEntries = 0;
    bool ratePopupOpen = false;
    QString rateCaption;
    QString modeText;
    std::array<int, 8> directions{};
    std::array<int, 8> outputs{};
    // The other six buttons' texts and whether all eight can be clicked.
    QStringList buttonTexts;
    bool buttonsEnabled = true;
    bool modalOpen = false;

    // "name: value" lines, in a fixed order.
    QStringList lines() const;
};

WindowView readWindow(const TFRM_Main &form);

// The lines that differ, as "name: expected ... shown ...".
QStringList differences(const WindowView &expected, const WindowView &shown);
