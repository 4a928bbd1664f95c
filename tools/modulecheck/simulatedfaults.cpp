// SPDX-License-Identifier: MIT
#include "simulatedfaults.h"

#include <QRegularExpression>

#include <thread>

using namespace Qt::StringLiterals;

// Faults add up over repeated calls, each setting its own field. A text that is refused leaves the
// struct as it was.
bool SimulatedFaults::add(const QString &text) {
    if (text == u"stops"_s) {
        stops = true;
        return true;
    }
    static const QRegularExpression stuck(u"^[Dd]([0-7])=([01])$"_s);
    static const QRegularExpression shorted(u"^[Dd]([0-7])\\+[Dd]([0-7])$"_s);
    if (const QRegularExpressionMatch match = stuck.match(text); match.hasMatch()) {
        // D3 gives 1 << 3 = 0x08; the pattern admits 0 to 7 only, so the shift stays within the
        // byte.
        const auto bit = std::uint8_t(1u << match.captured(1).toInt());
        (match.captured(2) == u"1"_s ? stuckAt1 : stuckAt0) |= bit;
        return true;
    }
    if (const QRegularExpressionMatch match = shorted.match(text); match.hasMatch()) {
        const int first = match.captured(1).toInt();
        const int second = match.captured(2).toInt();
        // A line cannot be shorted to itself, so D2+d2 is refused although it fits the pattern.
        if (first == second)
            return false;
        shorts.append({first, second});
        return true;
    }
    return false;
}

std::uint8_t SimulatedFaults::applied(std::uint8_t levels) const {
    for (const auto &[first, second] : shorts) {
        // The pair reads 1 only when both levels are 1. With D2+D5 and levels 0x04, D5 is 0, so
        // the mask 0x24 is cleared and the result is 0x00.
        const bool level = ((levels >> first) & 1u) && ((levels >> second) & 1u);
        const auto both = std::uint8_t((1u << first) | (1u << second));
        levels = level ? std::uint8_t(levels | both) : std::uint8_t(levels & ~both);
    }
    // Stuck lines come after the shorts, so they override what a short made of them. A line in
    // both masks reads 1, as stuckAt1 is put in last.
    return std::uint8_t((levels & ~stuckAt0) | stuckAt1);
}

FaultyModule::FaultyModule(Driver &inner, SimulatedFaults faults)
    : PassThroughDriver(inner)
    , m_faults(std::move(faults)) {}

std::optional<FT_STATUS> FaultyModule::unanswered() {
    // Before a successful open, and after a successful close, calls go through even with the stop
    // fault set.
    if (!m_faults.stops || !m_opened)
        return std::nullopt;
    // This blocks the calling thread for 900 ms, above the 500 ms of ModuleCheck::Unanswered, so
    // the check takes the failure for a module that has stopped answering and not for a refusal.
    std::this_thread::sleep_for(SimulatedFaults::StopWait);
    return FT_IO_ERROR;
}

FT_STATUS FaultyModule::FT_Open(int deviceNumber, FT_HANDLE *handle) {
    const FT_STATUS status = inner().FT_Open(deviceNumber, handle);
    // The flag follows the open, so the open itself succeeds and the stop fault shows from the
    // next call on.
    if (status == FT_OK)
        m_opened = true;
    return status;
}

FT_STATUS FaultyModule::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    if (const std::optional<FT_STATUS> status = unanswered())
        return *status;
    return inner().FT_SetBaudRate(handle, baudRate);
}

FT_STATUS FaultyModule::FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
    if (const std::optional<FT_STATUS> status = unanswered())
        return *status;
    return inner().FT_SetBitMode(handle, mask, mode);
}

FT_STATUS FaultyModule::FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                                 std::uint32_t *bytesWritten) {
    if (const std::optional<FT_STATUS> status = unanswered()) {
        // No byte reached the module, and the caller must not read an old count.
        if (bytesWritten)
            *bytesWritten = 0;
        return *status;
    }
    return inner().FT_Write(handle, buffer, bytesToWrite, bytesWritten);
}

FT_STATUS FaultyModule::FT_Close(FT_HANDLE handle) {
    // Releasing a module needs no answer from it.
    const FT_STATUS status = inner().FT_Close(handle);
    if (status == FT_OK)
        m_opened = false;
    return status;
}

FT_STATUS FaultyModule::FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) {
    if (const std::optional<FT_STATUS> status = unanswered())
        return *status;
    const FT_STATUS status = inner().FT_GetBitMode(handle, pins);
    // The levels are altered in place, and only after a read that succeeded; on a failure the
    // caller's byte is left as the inner driver left it.
    if (status == FT_OK)
        *pins = m_faults.applied(*pins);
    return status;
}
