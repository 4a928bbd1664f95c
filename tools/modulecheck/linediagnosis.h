// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// What the output test writes with all eight lines outputs: all 0, all 1, a 1 walking from D0
// to D7 through zeros, and a 0 walking through ones. Between them every line is written 0 and
// 1 while each other line is at the other level, so a line stuck at either level and two
// lines shorted together all show.
struct LinePattern {
    QString name;
    std::uint8_t levels = 0;
};
std::vector<LinePattern> outputPatterns();

// One pattern as written and as read back from the pins (bit n for Dn).
struct PatternReading {
    std::uint8_t written = 0;
    std::uint8_t read = 0;
};

// "D3" for line 3.
QString lineName(int line);
// The lines that read back otherwise than written, as "D3 reads 1, D5 reads 0"; empty when
// none does.
QString differingLines(const PatternReading &reading);

// The verdict on one line over all readings of the output test.
struct LineVerdict {
    enum class Kind { Ok, StuckAt0, StuckAt1, ShortedTo, Faulty };
    Kind kind = Kind::Ok;
    // The other line, for ShortedTo.
    int other = -1;
    // Readings that differed, of all readings.
    int wrong = 0;
    int readings = 0;
    // What the line read back where it was written 0 and where it was written 1: "0", "1",
    // "0 and 1", or "-" where it never was.
    QString readWhenWritten0;
    QString readWhenWritten1;

    bool holds() const { return kind == Kind::Ok; }
    // "ok", "stuck at 0", "stuck at 1", "shorted to D2", "wrong in 3 of 18 patterns".
    QString text() const;
};
std::array<LineVerdict, 8> diagnoseLines(const std::vector<PatternReading> &readings);
