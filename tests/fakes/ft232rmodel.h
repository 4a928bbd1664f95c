// SPDX-License-Identifier: MIT
#pragma once

// The FT232R as both of its emulations play it: the umockdev chip (ft232rchip.h) and the kernel
// leg's gadget (tests/kernel/ft232rgadget.cpp). The requests they answer, the baud rate a
// divisor stands for, and the levels on D0 to D7. Plain C++ without Qt, for the gadget is a
// program of its own in the kernel leg's guest.
//
// Written from what libftdi and ftdi_sio send and FTDI's public notes on bit-bang mode:
// the set-bit-mode request carries the direction mask (1 = output) in the low byte of wValue and
// the mode in its high byte. In asynchronous and synchronous bit-bang mode the mask's lines are
// driven from the output latch, and every byte on bulk OUT is put on them in turn. Mode 0 (reset)
// gives D0 to D7 back to the UART, whatever mask comes with it: TXD idles high and the inputs
// read their pull-ups; RTS# and DTR# are taken as not asserted (the modem-control request is not
// followed), so every line reads 1. Bytes on bulk OUT are sent as serial characters on TXD and
// leave the latch alone. CBUS bit-bang drives only the CBUS pins, so D0 to D7 stay the UART's
// there as well.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Ft232r {

// The vendor requests: the bRequest of a control transfer to the chip.
enum Request : std::uint8_t {
    Reset = 0x00,
    ModemControl = 0x01,
    FlowControl = 0x02,
    SetBaudRate = 0x03,
    SetDataCharacteristics = 0x04,
    GetModemStatus = 0x05,
    SetLatencyTimer = 0x09,
    GetLatencyTimer = 0x0A,
    SetBitMode = 0x0B,
    ReadPins = 0x0C,
    ReadEeprom = 0x90,
};

// bmRequestType of a vendor request from the host to the device.
inline constexpr std::uint8_t VendorOut = 0x40;
// The bulk OUT endpoint, which takes the bytes written.
inline constexpr std::uint8_t DataOut = 0x02;

// The modes of the set-bit-mode request (the high byte of its wValue).
enum Mode : std::uint8_t {
    Serial = 0x00,
    BitBang = 0x01, // asynchronous
    SyncBitBang = 0x04,
    CbusBitBang = 0x20,
};

// Whether the mode puts D0 to D7 under the mask and the output latch.
constexpr bool drivesDataLines(std::uint8_t mode) {
    return mode == BitBang || mode == SyncBitBang;
}

// The baud rate the chip runs at for the divisor of a set-baud-rate request: 3 MHz over an
// integer part (wValue's low 14 bits) plus a fraction in eighths, coded in wValue's top two bits
// and wIndex's bit 0; the divisors 0 and 1 stand for 3 MHz and 2 MHz.
constexpr std::uint32_t baudRate(std::uint16_t value, std::uint16_t index) {
    constexpr std::array<std::uint32_t, 8> Eighths = {0, 4, 2, 1, 3, 5, 6, 7};
    const std::uint32_t integer = value & 0x3FFFu;
    const std::uint32_t fraction = Eighths[((value >> 14) & 3u) | ((index & 1u) << 2)];
    if (integer == 0 && fraction == 0)
        return 3000000;
    if (integer == 1 && fraction == 0)
        return 2000000;
    return 24000000 / (integer * 8 + fraction);
}

// D0 to D7 (bit n for Dn) of one chip: its mode, mask and latch, and the faults of the module's
// lines. Not thread-safe: each emulation keeps it under its own lock.
class Lines {
public:
    // A set-bit-mode request's wValue. The mask is kept whatever the mode; it drives the lines
    // only in bit-bang mode.
    void setBitMode(std::uint16_t value) {
        m_mask = std::uint8_t(value & 0xFF);
        m_mode = std::uint8_t(value >> 8);
    }

    // Bytes the chip took on bulk OUT: in bit-bang mode each sets the outputs in turn and the
    // last one stays; otherwise they go out on TXD as characters.
    void takeBulkOut(const std::uint8_t *data, std::size_t size) {
        if (drivesDataLines(m_mode) && size > 0)
            m_latch = data[size - 1];
    }

    std::uint8_t mode() const { return m_mode; }
    std::uint8_t mask() const { return m_mask; }
    std::uint8_t latch() const { return m_latch; }

    // The levels on the pins, which the read-pins request answers. A line the mode and mask
    // drive carries its latch bit; any other reads 1 (an input's pull-up, or the UART's idle
    // level). Shorted lines read as one: 0 when any line among them is at 0. A stuck line reads
    // its level whatever drives it.
    std::uint8_t pins() const {
        const std::uint8_t driven = drivesDataLines(m_mode) ? m_mask : 0;
        auto levels = std::uint8_t((m_latch & driven) | ~driven);
        // A 0 spreads along the shorts until every line of a connected group has it, whatever
        // order the shorts were made in.
        for (bool spread = true; spread;) {
            spread = false;
            for (const auto &[first, second] : m_shorts) {
                const auto pair = std::uint8_t(1u << first | 1u << second);
                if ((levels & pair) != 0 && (levels & pair) != pair) {
                    levels = std::uint8_t(levels & ~pair);
                    spread = true;
                }
            }
        }
        return std::uint8_t((levels & ~m_stuckLow) | m_stuckHigh);
    }

    // The line (0 to 7) reads `level` from now on, whatever drives it.
    void setStuck(int line, bool level) {
        const auto bit = std::uint8_t(1u << line);
        m_stuckLow = std::uint8_t(level ? m_stuckLow & ~bit : m_stuckLow | bit);
        m_stuckHigh = std::uint8_t(level ? m_stuckHigh | bit : m_stuckHigh & ~bit);
    }
    // The two lines (0 to 7) are tied together from now on.
    void shortLines(int first, int second) { m_shorts.emplace_back(first, second); }
    // No line stuck, none shorted.
    void clearFaults() {
        m_stuckLow = m_stuckHigh = 0;
        m_shorts.clear();
    }

private:
    std::uint8_t m_mode = Serial;
    std::uint8_t m_mask = 0;
    std::uint8_t m_latch = 0;
    std::uint8_t m_stuckLow = 0;
    std::uint8_t m_stuckHigh = 0;
    std::vector<std::pair<int, int>> m_shorts;
};

} // namespace Ft232r
