// SPDX-License-Identifier: MIT
#include "virtualmodulepanel.h"

#include "linelamp.h"
#include "modulesource.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Builds the labels and lamps once and refills them on each display() call. The constructor stores
// the widgets of line Dn at element n, so display() can walk bits 0 to 7 without regard to the
// mirrored grid columns. What is not known shows as this dash, or as a disabled lamp.
const QString Unknown = QStringLiteral("–");

// The label belongs to parent, which deletes it; callers keep plain pointers.
QLabel *namedLabel(const QString &name, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// index counts from 0 and only the title counts from 1: index 0 gives the title "Modul 1" and the
// object name "module0".
VirtualModulePanel::VirtualModulePanel(int index, QWidget *parent)
    : QGroupBox(QStringLiteral("Modul %1").arg(index + 1), parent)
    , m_state(namedLabel(QStringLiteral("state"), this))
    , m_baudRate(namedLabel(QStringLiteral("baudRate"), this))
    , m_bitMode(namedLabel(QStringLiteral("bitMode"), this)) {
    setObjectName(QStringLiteral("module%1").arg(index));
    QFont bold = m_state->font();
    bold.setBold(true);
    m_state->setFont(bold);

    auto *lines = new QGridLayout;
    lines->setHorizontalSpacing(10);
    lines->setVerticalSpacing(3);
    // Column 0 holds D7, column 7 holds D0: the panel's rows run the same way.
    for (int line = 7; line >= 0; --line) {
        const int column = 7 - line;
        const QString name = QStringLiteral("D%1").arg(line);
        auto *caption = new QLabel(name, this);
        caption->setAlignment(Qt::AlignCenter);
        QLabel *direction = namedLabel(QStringLiteral("direction_") + name, this);
        direction->setAlignment(Qt::AlignCenter);
        auto *lamp = new LineLamp(this);
        lamp->setObjectName(QStringLiteral("lamp_") + name);
        lines->addWidget(caption, 0, column);
        lines->addWidget(direction, 1, column);
        lines->addWidget(lamp, 2, column, Qt::AlignCenter);
        m_directions[std::size_t(line)] = direction;
        m_lamps[std::size_t(line)] = lamp;
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_state);
    layout->addWidget(m_baudRate);
    layout->addWidget(m_bitMode);
    // The grid was made without a parent; adding it here hands it to the panel's layout.
    layout->addLayout(lines);
}

void VirtualModulePanel::display(const ShownModule &module) {
    const bool attached = module.attached;
    // Unplugged wins over open: a module with both attached false and open true reads "nicht
    // angeschlossen".
    m_state->setText(!attached     ? QStringLiteral("nicht angeschlossen")
                     : module.open ? QStringLiteral("geöffnet")
                                   : QStringLiteral("geschlossen"));
    m_baudRate->setText(
        QStringLiteral("Baudrate: %1")
            .arg(attached && module.baudRate ? QString::number(*module.baudRate) : Unknown));
    QString mode = Unknown;
    // Every mode other than asynchronous bit-bang reads "aus", not just FT_BITMODE_RESET.
    if (attached)
        mode = module.bitMode == FT_BITMODE_ASYNC_BITBANG ? QStringLiteral("asynchrones Bit-Bang")
                                                          : QStringLiteral("aus");
    m_bitMode->setText(QStringLiteral("Bit-Modus: %1").arg(mode));

    const bool levelsKnown = attached && module.levels.has_value();
    // The 0 for missing levels is never shown as a level, as levelsKnown is false then.
    const std::uint8_t levels = module.levels.value_or(0);
    for (std::size_t line = 0; line < 8; ++line) {
        // With directionMask 0x81, bits 0 and 7 are set, so D0 and D7 read "Ausgang" and D1 to D6
        // "Eingang".
        const std::uint8_t bit = std::uint8_t(1u << line);
        QString direction = Unknown;
        if (attached)
            direction = (module.directionMask & bit) ? QStringLiteral("Ausgang")
                                                     : QStringLiteral("Eingang");
        m_directions[line]->setText(direction);
        m_directions[line]->setEnabled(attached);
        m_lamps[line]->setEnabled(levelsKnown);
        // Levels of 0x42 light D1 and D6. Unknown levels also clear the lit state, so no old level
        // stays behind the grey.
        m_lamps[line]->setLit(levelsKnown && (levels & bit));
    }
}
