// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The directions and levels of D0 to D7 (bit n for Dn) as orvant-io leaves a module: the
// chip keeps both after the program has ended, but cannot be asked for its directions.
struct LineState {
    // Bit set: the line is an output.
    std::uint8_t outputs = 0;
    // The output latch: the level each output drives (bits of inputs are kept as they were).
    std::uint8_t levels = 0;

    bool operator==(const LineState &) const = default;
};

// What a command asks of the lines: the lines it makes outputs with their levels, and the
// lines it makes inputs. A line named in neither keeps its direction and level.
struct LineChange {
    std::uint8_t outputs = 0;
    std::uint8_t levels = 0;
    std::uint8_t inputs = 0;

    std::uint8_t named() const { return std::uint8_t(outputs | inputs); }
    bool operator==(const LineChange &) const = default;
};

// The state after the change: named lines as asked, the others as before.
LineState applied(LineState before, LineChange change);

// The output lines of a state whose pins read otherwise than the state drives them (bit n for
// Dn): none when the chip still holds the state, a reset chip's pull-ups or another program's
// work otherwise.
std::uint8_t contradictedOutputs(LineState state, std::uint8_t pins);

// "D5 D3" for the lines of a mask, D7 first; "none" for no line.
QString lineNames(std::uint8_t mask);
// "10100101", D7 first.
QString levelBits(std::uint8_t levels);

// The file of one state: "outputs 00101000\nlevels 00001000\n" (D7 first), and back; a text
// that is not one gives nothing.
QString stateText(LineState state);
std::optional<LineState> parseStateText(const QString &text);
