// SPDX-License-Identifier: MIT
#include "ft232rchip.h"

#include <cerrno>
#include <cstddef>

// Builds the transfers a test expects and plays the chip's side of those an emulated USB node has
// answered. follow() runs after the node's own answer and edits it in place: it feeds mode changes
// and written bytes to the line model, and puts the pin levels or a stall into the reply. The
// getters and fault setters reach that same model and the list of refused requests under one
// mutex.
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
        // A bulk write that failed leaves the latch as it was.
        if (status == 0)
            m_lines.takeBulkOut(reinterpret_cast<const std::uint8_t *>(transfer.data.constData()),
                                std::size_t(transfer.data.size()));
        return;
    }
    if (transfer.type != UsbTransfer::Type::Control)
        return;
    // Looked up before the status and type checks, so a listed number stalls even where the node
    // reported another error, and its request never changes the lines.
    if (m_refusedRequests.contains(transfer.request)) {
        status = -EPIPE;
        actualLength = 0;
        answer.clear();
        return;
    }
    // The type bits keep standard requests out: SET_INTERFACE is also number 0x0B, but its request
    // type 0x01 gives 0 under the mask, while a vendor 0x40 or 0xC0 gives 0x40.
    if (status != 0 || (transfer.requestType & RequestTypeMask) != VendorRequest)
        return;
    if (transfer.request == Ft232r::SetBitMode && !(transfer.requestType & DeviceToHost)) {
        // A wValue of 0x01F0 sets mode 1 with D4 to D7 as outputs.
        m_lines.setBitMode(transfer.value);
    } else if (transfer.request == Ft232r::ReadPins && (transfer.requestType & DeviceToHost) &&
               actualLength >= 1) {
        // The answer follows the eight bytes of the setup packet.
        answer[8] = char(m_lines.pins());
    }
}

std::uint8_t Ft232rChip::bitMask() const {
    const std::lock_guard lock(m_mutex);
    return m_lines.mask();
}

std::uint8_t Ft232rChip::bitMode() const {
    const std::lock_guard lock(m_mutex);
    return m_lines.mode();
}

std::uint8_t Ft232rChip::outputLatch() const {
    const std::lock_guard lock(m_mutex);
    return m_lines.latch();
}

std::uint8_t Ft232rChip::pinLevels() const {
    const std::lock_guard lock(m_mutex);
    return m_lines.pins();
}

void Ft232rChip::setLineStuck(int line, bool level) {
    const std::lock_guard lock(m_mutex);
    m_lines.setStuck(line, level);
}

void Ft232rChip::shortLines(int first, int second) {
    const std::lock_guard lock(m_mutex);
    m_lines.shortLines(first, second);
}

void Ft232rChip::refuseRequest(std::uint8_t request) {
    const std::lock_guard lock(m_mutex);
    // A number added twice does no harm, as follow() only asks whether it is in the list.
    m_refusedRequests.append(request);
}
