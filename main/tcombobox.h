// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>

// An editable drop-down box that reports only entries chosen from its list, with the mouse or
// the arrow keys. Qt's own box also activates an entry when typed text that matches it is
// confirmed with Enter or the box loses focus; here typed text starts nothing.
class TComboBox final : public QComboBox {
    Q_OBJECT

public:
    explicit TComboBox(QWidget *parent);

Q_SIGNALS:
    void listChoice(int index);

private:
    bool m_editingFinishing = false;
};
