// SPDX-License-Identifier: MIT
#pragma once

#include "driver/passthroughdriver.h"

#include <QString>

#include <functional>
#include <optional>

// The module that "öffnen" opens, as the command line chose it: by number (--device, which the
// window passes on) or by serial number (--serial, looked up among the modules attached at
// each open, so that it finds the module wherever it was plugged in). When there is no such
// module the open fails with FT_DEVICE_NOT_FOUND and the user is told why in one line
// ("orvant-panel: ..."), with the modules that are attached; the window's texts stay as they
// are. Every other call is passed on. Lines go to the sink, by default to stderr as
// writeDiagnosticLine() writes them.
class ModuleChoice final : public PassThroughDriver {
public:
    using Sink = std::function<void(const QString &line)>;

    // serial: empty to open by number.
    ModuleChoice(Driver &inner, QString serial, Sink sink = {});

    FT_STATUS FT_Open(int deviceNumber, FT_HANDLE *handle) override;

    // Whether an open is under way: the counts and serial numbers it looks up below are the
    // user's "öffnen", not "suchen" (the problem lines tell them so).
    bool isOpening() const { return m_opening; }

private:
    FT_STATUS openBySerial(FT_HANDLE *handle);
    // The number of modules attached, or nothing when the driver cannot count them.
    std::optional<std::uint32_t> count();
    // "no module is attached", "1 module is attached", "2 modules are attached".
    static QString attached(std::uint32_t count);

    QString m_serial;
    Sink m_sink;
    bool m_opening = false;
};
