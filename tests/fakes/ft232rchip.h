// SPDX-License-Identifier: MIT
#pragma once

#include "ft232rmodel.h"
#include "usbtransfer.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <mutex>

// A vendor request to the chip as the backend sends it, for the transfers a test expects.
UsbTransfer control(std::uint8_t request, std::uint16_t value, std::uint16_t index);
// The bytes written, as one bulk OUT transfer to the chip.
UsbTransfer bulkOut(const QByteArray &data);

// The chip behind the emulated USB node: its bit-bang mode, output latch and the levels on
// D0 to D7, and the faults of its lines, by the rules of Ft232r::Lines (ft232rmodel.h). It
// follows the transfers the node answered.
// Thread-safe: the node calls it from umockdev's thread, a test from its own.
class Ft232rChip {
public:
    // What a transfer the node answered (with status and, for an IN transfer, the answer
    // from the start of the URB's buffer) does to the chip: a refused request becomes a
    // stall; read-pins answers the levels.
    void follow(const UsbTransfer &transfer, int &status, int &actualLength, QByteArray &answer);

    // The direction mask and mode of the last bit-mode request it accepted, and the byte
    // last written in bit-bang mode.
    std::uint8_t bitMask() const;
    std::uint8_t bitMode() const;
    std::uint8_t outputLatch() const;
    // The levels on D0 to D7 (bit n for Dn), which the read-pins request answers: in bit-bang
    // mode an output line carries the level last written to it and an input reads 1 through
    // its pull-up; out of it every line reads 1, whatever the mask. The faults below are
    // applied.
    std::uint8_t pinLevels() const;

    // Faults of the module's lines. A stuck line reads its level whatever drives it. Shorted
    // lines read the same level: 0 when any of them is at 0, else 1.
    void setLineStuck(int line, bool level);
    void shortLines(int first, int second);
    // Every request with this bRequest is answered with a stall from now on.
    void refuseRequest(std::uint8_t request);

private:
    mutable std::mutex m_mutex;
    Ft232r::Lines m_lines;
    QList<std::uint8_t> m_refusedRequests;
};
