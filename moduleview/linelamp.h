// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// A round lamp for the level of one line: lit for 1, dark for 0, grey while disabled (no
// module behind it). It shows; it cannot be clicked.
class LineLamp final : public QWidget {
    Q_OBJECT

public:
    explicit LineLamp(QWidget *parent = nullptr);

    bool isLit() const { return m_lit; }
    void setLit(bool lit);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_lit = false;
};
