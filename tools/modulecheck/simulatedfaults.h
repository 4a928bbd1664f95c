// SPDX-License-Identifier: MIT
#pragma once

#include "driver/passthroughdriver.h"

#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

// Faults a real module may have, given to the simulated one so that the check's verdicts can
// be seen (and tested) without hardware. The module check's --fault, for --driver simulated
// only; the simulated backend and the panel know nothing of them.
struct SimulatedFaults {
    // Lines that read 0, or 1, whatever drives them.
    std::uint8_t stuckAt0 = 0;
    std::uint8_t stuckAt1 = 0;
    // Pairs of lines shorted together: both read 0 when either drives 0, else 1.
    QList<std::pair<int, int>> shorts;
    // The module stops answering once it is open: every call on it waits StopWait and fails.
    bool stops = false;

    // As long as a transfer of the libftdi backend waits for a module that does not answer.
    static constexpr std::chrono::milliseconds StopWait{900};

    // Adds one fault as --fault gives it: "D3=0", "D3=1", "D2+D5" or "stops"; false when the
    // text is none of these.
    bool add(const QString &text);
    // The levels read where the pins would read `levels` on a sound module.
    std::uint8_t applied(std::uint8_t levels) const;
};

// A driver with the faults on the module behind it: passes every call on, answers
// FT_GetBitMode with the faults applied, and once the module stops answering makes every call
// on an open module wait and fail as a real one would (FT_IO_ERROR).
class FaultyModule final : public PassThroughDriver {
public:
    FaultyModule(Driver &inner, SimulatedFaults faults);

    FT_STATUS FT_Open(int deviceNumber, FT_HANDLE *handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override;
    FT_STATUS FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) override;
    FT_STATUS FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                       std::uint32_t *bytesWritten) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;
    FT_STATUS FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) override;

private:
    // The status of a call on a module that has stopped answering, after the wait; nothing
    // while it answers.
    std::optional<FT_STATUS> unanswered();

    SimulatedFaults m_faults;
    bool m_opened = false;
};
