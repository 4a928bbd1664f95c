// SPDX-License-Identifier: MIT
#include "ft232rchip.h"

#include <cerrno>

// Models the chip's side of USB transfers. follow() takes a transfer with the outcome prepared for
// it, updates bit mode, mask and latch, and may rewrite that outcome. pinLevels() derives the line
// levels from this state and from the faults set by setLineStuck() and shortLines(). Every member
// function here except pinLevelsLocked() takes m_mutex itself.
UsbTransfer control(std::uint8_t request, std::uint16_t value, std::uint16_t index) {
    UsbTransfer transfer;
    transfer.requestType = Ft232r::VendorOut;
    transfer.request = request;
    transfer.value = value;
    transfer.index = index;
    return transfer;
}

UsbTransfer bulkOut(const QByteArray &data) {
    UsbTransfer transfer;
    transfer.type = UsbTransfer::Type::BulkOut;
    transfer.endpoint = Ft232r::DataOut;
    transfer.data = data;
    return transfer;
}

void Ft232rChip::follow(const UsbTransfer &transfer, int &status, int &actualLength,
                        QByteArray &answer) {
    constexpr std::uint8_t RequestTypeMask = 0x60;
    constexpr std::uint8_t VendorRequest = 0x40;
    constexpr std::uint8_t DeviceToHost = 0x80;
    const std::lock_guard lock(m_mutex);
    if (transfer.type == UsbTransfer::Type::BulkOut) {
        // In bit-bang mode each byte sets the outputs in turn; the last one stays.
        if (status == 0 && m_bitMode == Ft232r::BitBang && !transfer.data.isEmpty())
            m_latch = std::uint8_t(transfer.data.back());
        return;
    }
    if (transfer.type != UsbTransfer::Type::Control)
        return;
    // Tested before the status and request type, so a refusal replaces even an earlier failure and
    // leaves mask and mode unchanged.
    if (m_refusedRequests.contains(transfer.request)) {
        status = -EPIPE;
        actualLength = 0;
        answer.clear();
        return;
    }
    if (status != 0 || (transfer.requestType & RequestTypeMask) != VendorRequest)
        return;
    // The value packs the mode above the mask: 0x01F0 gives mask 0xF0 and mode 0x01.
    if (transfer.request == Ft232r::SetBitMode && !(transfer.requestType & DeviceToHost)) {
        m_bitMask = std::uint8_t(transfer.value & 0xFF);
        m_bitMode = std::uint8_t(transfer.value >> 8);
    } else if (transfer.request == Ft232r::ReadPins && (transfer.requestType & DeviceToHost) &&
               actualLength >= 1) {
        // The answer follows the eight bytes of the setup packet.
        answer[8] = char(pinLevelsLocked());
    }
}

std::uint8_t Ft232rChip::bitMask() const {
    const std::lock_guard lock(m_mutex);
    return m_bitMask;
}

std::uint8_t Ft232rChip::bitMode() const {
    const std::lock_guard lock(m_mutex);
    return m_bitMode;
}

std::uint8_t Ft232rChip::outputLatch() const {
    const std::lock_guard lock(m_mutex);
    return m_latch;
}

std::uint8_t Ft232rChip::pinLevels() const {
    const std::lock_guard lock(m_mutex);
    return pinLevelsLocked();
}

// The caller must hold m_mutex. Lines that nothing drives read high, and outside bit-bang mode
// that is all of them.
std::uint8_t Ft232rChip::pinLevelsLocked() const {
    std::uint8_t driven = 0;
    std::uint8_t levels = 0xFF;
    if (m_bitMode == Ft232r::BitBang) {
        driven = m_bitMask;
        levels = std::uint8_t((m_latch & driven) | ~driven);
    }
    for (const auto &[first, second] : m_shorts) {
        const auto pair = std::uint8_t(1u << first | 1u << second);
        const bool low = (driven & pair & ~levels) != 0;
        levels = low ? std::uint8_t(levels & ~pair) : std::uint8_t(levels | pair);
    }
    // Applied last, so a stuck line overrides both the latch and shorts, and does not pull its
    // shorted partner along.
    return std::uint8_t((levels & ~m_stuckLow) | m_stuckHigh);
}

void Ft232rChip::setLineStuck(int line, bool level) {
    const std::lock_guard lock(m_mutex);
    const auto bit = std::uint8_t(1u << line);
    // Each call also clears the line's opposite fault, so the latest level holds.
    m_stuckLow = level ? m_stuckLow & ~bit : m_stuckLow | bit;
    m_stuckHigh = level ? m_stuckHigh | bit : m_stuckHigh & ~bit;
}

void Ft232rChip::shortLines(int first, int second) {
    const std::lock_guard lock(m_mutex);
    m_shorts.append({first, second});
}

// The refusal persists for later transfers; follow() does not use it up.
void Ft232rChip::refuseRequest(std::uint8_t request) {
    const std::lock_guard lock(m_mutex);
    m_refusedRequests.append(request);
}
