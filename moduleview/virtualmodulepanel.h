// SPDX-License-Identifier: MIT
#pragma once

#include <QGroupBox>

#include <array>

class LineLamp;
class QLabel;
struct ShownModule;

// What one module holds, read-only: open or not, baud rate, bit mode, and the direction and
// level of each line, D7 at the left to D0 at the right as on the panel; a lamp is grey while
// its level is not known.
// The children are named for looking them up: "state", "baudRate", "bitMode", and
// "direction_Dn" and "lamp_Dn" for each line n.
class VirtualModulePanel final : public QGroupBox {
    Q_OBJECT

public:
    explicit VirtualModulePanel(int index, QWidget *parent = nullptr);

    void display(const ShownModule &module);

private:
    QLabel *const m_state;
    QLabel *const m_baudRate;
    QLabel *const m_bitMode;
    // Element n belongs to line Dn.
    std::array<QLabel *, 8> m_directions{};
    std::array<LineLamp *, 8> m_lamps{};
};
