// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>

// A push button that Return (or Enter on the keypad) presses while it has the focus, as
// Space does and as classic buttons do; Qt's own button takes Return only in a dialog.
class TButton final : public QPushButton {
    Q_OBJECT

public:
    explicit TButton(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
