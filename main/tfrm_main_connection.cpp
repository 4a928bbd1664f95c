// SPDX-License-Identifier: MIT
// Counting, opening and closing the module, and its baud rate.

#include "tfrm_main.h"

const QString TFRM_Main::NoModuleHint =
    QStringLiteral("Kein Modul gefunden. Ohne Modul lässt sich das Testprogramm an einem "
                   "simulierten Modul ausprobieren: orvant-panel --driver simulated");

void TFRM_Main::but_searchClick([[maybe_unused]] QObject *Sender) {
    std::uint32_t count = 0;
    const FT_STATUS status = m_driver.FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY);
    ED_count->setText(status == FT_OK ? QString::number(count) : QStringLiteral("Fehler"));
    if (status == FT_OK && count == 0 && m_hintWhenNoModule)
        showHint(ED_count, NoModuleHint);
    else
        showReason(ED_count, status, u"suchen");
}

void TFRM_Main::but_openClick([[maybe_unused]] QObject *Sender) {
    // The chosen module in the driver's list (the first unless set otherwise), whether or not
    // it was counted before.
    const FT_STATUS status = m_driver.FT_Open(m_deviceNumber, &DeviceHandle);
    if (status == FT_OK) {
        ED_state->setText(QStringLiteral("geöffnet"));
        CB_Baud->setEnabled(true);
        LAB_Baud->setEnabled(true);
    } else {
        ED_state->setText(QStringLiteral("geschlossen"));
    }
    showReason(ED_state, status);
}

void TFRM_Main::CB_BaudClick([[maybe_unused]] QObject *Sender) {
    const int index = CB_Baud->currentIndex();
    if (index < 0)
        return;
    bool isNumber = false;
    const std::uint32_t rate = CB_Baud->itemText(index).toUInt(&isNumber, 10);
    if (!isNumber)
        return;
    const FT_STATUS status = m_driver.FT_SetBaudRate(DeviceHandle, rate);
    PAN_Baud->setCaption(status == FT_OK ? QString::number(rate) : QStringLiteral("Fehler"));
    showReason(PAN_Baud, status);
}

void TFRM_Main::BUT_disconClick([[maybe_unused]] QObject *Sender) {
    // Closing reports nothing: the window keeps showing the last state.
    m_driver.FT_Close(DeviceHandle);
}
