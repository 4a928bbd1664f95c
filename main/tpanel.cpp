// SPDX-License-Identifier: MIT
#include "tpanel.h"

// Gives the label its raised, filled look once; later captions change only the text.
TPanel::TPanel(QWidget *parent)
    : QLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
}
