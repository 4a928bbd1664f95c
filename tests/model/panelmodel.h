// SPDX-License-Identifier: MIT
#pragma once

#include "drivermodel.h"
#include "modelstep.h"
#include "windowview.h"

#include <QStringList>

#include <vector>

// What the window must show and which driver calls must happen, step by step, for any
// sequence of user actions. Knows nothing of the form's code: only how the window is meant
// to behave and how the widgets it is made of react to clicks and keys.
class PanelModel {
public:
    PanelModel(int moduleCount, QStringList rates);

    // Applies one step; afterwards view(), newCalls() and expectsMessageBox() describe it.
    void apply(const ModelStep &step);

    const WindowView &view() const { return m_view; }
    // The driver calls the last step must have made, in order.
    const std::vector<DriverCall> &newCalls() const { return m_newCalls; }
    bool expectsMessageBox() const { return m_messageBox; }

    static QString messageBoxTitle() { return QStringLiteral("Tavril-ORVANT-Testprogramm"); }
    static QString messageBoxText() {
        return QStringLiteral("Ein oder mehrere Werte wurden nicht definiert");
    }

private:
    void operate(const ModelStep &step);
    void call(const DriverCall &record);
    // The user moves away from the rate box: typed text that was not confirmed yet is now.
    void leaveRateBox();
    // An editable box, when its edit is finished, makes an entry matching the text current
    // (without reporting it as a choice).
    void finishRateEditing();
    void chooseRate(int row);
    void write(std::uint8_t byte);
    void type(QString &edit, const ModelStep &step);

    QStringList m_rates;
    DriverModel m_driver;
    WindowView m_view;
    FT_HANDLE m_handle = nullptr;
    bool m_rateFocused = false;
    bool m_rateEditPending = false;
    std::vector<DriverCall> m_newCalls;
    bool m_messageBox = false;
};
