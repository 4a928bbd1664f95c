// SPDX-License-Identifier: MIT
#include "panelmodel.h"

using namespace Qt::StringLiterals;

// Predicts, without touching any widget, what the window shows and which driver calls happen for
// each step. apply() resets the results of the previous step, then updates m_view directly or
// through operate(), while m_driver answers the calls and call() records them in order. The rate
// box carries state between steps: typed text stays pending until Return or until leaveRateBox()
// settles it, so steps that move the focus elsewhere call that first. The constructor sets up the
// view expected before any step.
PanelModel::PanelModel(int moduleCount, QStringList rates)
    : m_rates(std::move(rates))
    , m_driver(moduleCount) {
    m_view.count = u"Anzahl"_s;
    m_view.state = u"Zustand"_s;
    m_view.rateText = u"CB_Baud"_s;
    // Counts m_rates because the parameter has already been moved from.
    m_view.rateEntries = int(m_rates.size());
    m_view.modeText = u"Konfiguration programmieren"_s;
    // -1 means that no item is chosen. The arrays start out as zeros, which would mean item 0 on
    // every line.
    m_view.directions.fill(-1);
    m_view.outputs.fill(-1);
    // The order must be the one in which readWindow() collects the buttons, as the texts are
    // compared as one joined line.
    m_view.buttonTexts = {u"suchen"_s,
                          u"öffnen"_s,
                          u"Alle Ausgänge auf 1"_s,
                          u"Alle Ausgänge auf 0"_s,
                          u"Setzen der Ausgänge"_s,
                          u"Trennen"_s};
}

void PanelModel::apply(const ModelStep &step) {
    m_newCalls.clear();
    m_messageBox = false;
    switch (step.action) {
    case UserAction::Operate:
        operate(step);
        break;
    case UserAction::StepRateWithKey: {
        if (!m_view.rateEnabled)
            break;
        m_rateFocused = true;
        const bool down = step.key == RateKey::Down || step.key == RateKey::PageDown;
        // Page keys move by one row like the arrows. From -1, with nothing chosen, Down leads to
        // row 0, while Up gives -2 and is ignored.
        const int row = m_view.rateIndex + (down ? 1 : -1);
        // At either end of the list the key does nothing.
        if (row >= 0 && row < int(m_rates.size()))
            chooseRate(row);
        break;
    }
    case UserAction::TypeRate:
        if (!m_view.rateEnabled)
            break;
        m_rateFocused = true;
        type(m_view.rateText, step);
        // The text changes at once, but rateIndex keeps its old value until the edit is finished.
        // Return finishes it with the focus still in the box.
        m_rateEditPending = true;
        if (step.confirm)
            finishRateEditing();
        break;
    case UserAction::ChooseDirection:
        leaveRateBox();
        m_view.directions[std::size_t(step.index)] = step.item;
        break;
    case UserAction::ChooseDirectionRow:
        leaveRateBox();
        // A set bit gives item 0, a clear one item 1: index 5 puts D0 and D2 on 0 and the other
        // six lines on 1.
        for (std::size_t line = 0; line < 8; ++line)
            m_view.directions[line] = (step.index >> line) & 1 ? 0 : 1;
        break;
    case UserAction::ChooseOutput:
        leaveRateBox();
        m_view.outputs[std::size_t(step.index)] = 0;
        break;
    case UserAction::TypeCount:
        leaveRateBox();
        type(m_view.count, step);
        break;
    case UserAction::TypeState:
        leaveRateBox();
        type(m_view.state, step);
        break;
    // Faults and plugging act on the driver alone, so the rate box keeps its focus and any pending
    // text.
    case UserAction::InjectFault:
        m_driver.injectFault(step.function, step.status, step.persistent);
        break;
    case UserAction::ClearFaults:
        m_driver.clearFaults();
        break;
    case UserAction::Unplug:
        m_driver.unplug(step.index);
        break;
    case UserAction::Replug:
        m_driver.replug(step.index);
        break;
    }
}

void PanelModel::operate(const ModelStep &step) {
    switch (step.operation) {
    case PanelOperation::Search: {
        leaveRateBox();
        const DriverCall record = m_driver.listDevices();
        call(record);
        m_view.count = record.status == FT_OK ? QString::number(record.count) : u"Fehler"_s;
        break;
    }
    case PanelOperation::Open: {
        leaveRateBox();
        const DriverCall record = m_driver.open();
        call(record);
        if (record.status == FT_OK) {
            m_handle = record.handle;
            m_view.state = u"geöffnet"_s;
            m_view.rateEnabled = true;
            m_view.rateLabelEnabled = true;
        } else {
            // A failed open changes just this text; m_handle and the enabled flags keep their
            // former values.
            m_view.state = u"geschlossen"_s;
        }
        break;
    }
    case PanelOperation::Mode: {
        leaveRateBox();
        std::uint8_t mask = 0;
        for (std::size_t line = 0; line < 8; ++line) {
            // One undefined line is enough to end the operation with the message box, with no
            // driver call and modeText unchanged.
            if (m_view.directions[line] < 0) {
                m_messageBox = true;
                return;
            }
            if (m_view.directions[line] == 0)
                mask |= std::uint8_t(1u << line);
        }
        const DriverCall record = m_driver.setBitMode(m_handle, mask, FT_BITMODE_ASYNC_BITBANG);
        call(record);
        m_view.modeText = record.status == FT_OK ? u"Mode gesetzt"_s : u"Fehler!"_s;
        break;
    }
    case PanelOperation::AllHigh:
        leaveRateBox();
        write(0xFF);
        break;
    case PanelOperation::AllLow:
        leaveRateBox();
        write(0x00);
        break;
    case PanelOperation::SetOutputs: {
        leaveRateBox();
        std::uint8_t levels = 0;
        for (std::size_t line = 0; line < 8; ++line) {
            if (m_view.outputs[line] == 0)
                levels |= std::uint8_t(1u << line);
        }
        write(levels);
        // The choices are cleared whatever the write returned, so a repeated SetOutputs with no
        // new choice writes 0x00.
        m_view.outputs.fill(-1);
        break;
    }
    case PanelOperation::Close:
        leaveRateBox();
        // Neither the view nor m_handle changes, so later steps go on passing the same handle.
        call(m_driver.close(m_handle));
        break;
    case PanelOperation::Rate:
        // From the popup list, by row.
        if (!m_view.rateEnabled)
            break;
        m_rateFocused = true;
        chooseRate(step.index);
        break;
    }
}

void PanelModel::call(const DriverCall &record) {
    m_newCalls.push_back(record);
}

void PanelModel::leaveRateBox() {
    if (!m_rateFocused)
        return;
    m_rateFocused = false;
    if (m_rateEditPending)
        finishRateEditing();
}

void PanelModel::finishRateEditing() {
    m_rateEditPending = false;
    const QString &text = m_view.rateText;
    const QString current = m_view.rateIndex >= 0 ? m_rates.at(m_view.rateIndex) : QString();
    if (text.isEmpty() || text == current)
        return;
    // Only an exact match moves the index, without a driver call or a new caption: "9600" selects
    // its row, whereas "96" stays in the box and leaves the index alone.
    const qsizetype row = m_rates.indexOf(text);
    if (row >= 0)
        m_view.rateIndex = int(row);
}

void PanelModel::chooseRate(int row) {
    m_rateEditPending = false;
    // Index and text follow the choice even if the driver refuses the rate; the caption alone
    // shows the failure.
    m_view.rateIndex = row;
    m_view.rateText = m_rates.at(row);
    const std::uint32_t rate = m_rates.at(row).toUInt();
    const DriverCall record = m_driver.setBaudRate(m_handle, rate);
    call(record);
    m_view.rateCaption = record.status == FT_OK ? m_rates.at(row) : u"Fehler"_s;
}

void PanelModel::write(std::uint8_t byte) {
    // Writes report nothing in the window.
    call(m_driver.write(m_handle, byte));
}

void PanelModel::type(QString &edit, const ModelStep &step) {
    edit = step.append ? edit + step.text : step.text;
}
