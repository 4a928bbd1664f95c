// SPDX-License-Identifier: MIT
// Directions and output levels of lines D0 to D7.

#include "tfrm_main.h"

#include <QCoreApplication>
#include <QMessageBox>

void TFRM_Main::BUT_BitModeClick([[maybe_unused]] QObject *Sender) {
    // First item ("E", on the row marked "Ausgang"): output, bit set. Second item: input.
    std::uint8_t mask = 0;
    bool missing = false;
    const auto groups = directionGroups();
    for (std::size_t line = 0; line < groups.size(); ++line) {
        switch (groups[line]->itemIndex()) {
        case 0:
            mask |= std::uint8_t(1u << line);
            break;
        case 1:
            break;
        default:
            missing = true;
            break;
        }
    }
    if (missing) {
        QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(),
                        QStringLiteral("Ein oder mehrere Werte wurden nicht definiert"),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    const FT_STATUS status = m_driver.FT_SetBitMode(DeviceHandle, mask, FT_BITMODE_ASYNC_BITBANG);
    BUT_BitMode->setText(status == FT_OK ? QStringLiteral("Mode gesetzt")
                                         : QStringLiteral("Fehler!"));
    showReason(BUT_BitMode, status);
}

void TFRM_Main::BUTT_ALL1Click([[maybe_unused]] QObject *Sender) {
    writeOutputs(0xFF);
}

void TFRM_Main::BUT_ALL0Click([[maybe_unused]] QObject *Sender) {
    writeOutputs(0x00);
}

void TFRM_Main::BUT_SetbitClick([[maybe_unused]] QObject *Sender) {
    std::uint8_t levels = 0;
    const auto groups = outputGroups();
    for (std::size_t line = 0; line < groups.size(); ++line) {
        if (groups[line]->itemIndex() == 0)
            levels |= std::uint8_t(1u << line);
    }
    writeOutputs(levels);
    // The pattern is used once: clear it whatever the driver answered.
    for (TRadioGroup *group : groups)
        group->setItemIndex(-1);
}

void TFRM_Main::writeOutputs(std::uint8_t levels) {
    // Writing reports nothing; status and count are not looked at.
    std::uint8_t buffer = levels;
    std::uint32_t written = 0;
    m_driver.FT_Write(DeviceHandle, &buffer, 1, &written);
}
