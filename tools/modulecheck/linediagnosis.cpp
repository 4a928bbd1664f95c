// SPDX-License-Identifier: MIT
#include "linediagnosis.h"

#include <QStringList>

namespace {

bool level(std::uint8_t byte, int line) {
    // Bit n of the byte is line Dn, so level(0x08, 3) is true and level(0x08, 2) is false. Callers
    // pass 0 to 7.
    return (byte >> line) & 1u;
}

// With neither level seen the result is "-", which tells a line that was not tested at this level
// from one that read 0.
QString levelsSeen(bool seen0, bool seen1) {
    if (seen0 && seen1)
        return QStringLiteral("0 and 1");
    if (seen0)
        return QStringLiteral("0");
    if (seen1)
        return QStringLiteral("1");
    return QStringLiteral("-");
}

} // namespace

std::vector<LinePattern> outputPatterns() {
    std::vector<LinePattern> patterns{{QStringLiteral("all 0"), 0x00},
                                      {QStringLiteral("all 1"), 0xFF}};
    // Together with the two fixed patterns the loops give 2 + 8 + 8 = 18 patterns.
    for (int line = 0; line < 8; ++line)
        patterns.push_back(
            {QStringLiteral("walking 1 on %1").arg(lineName(line)), std::uint8_t(1u << line)});
    for (int line = 0; line < 8; ++line)
        patterns.push_back(
            {QStringLiteral("walking 0 on %1").arg(lineName(line)), std::uint8_t(~(1u << line))});
    return patterns;
}

QString lineName(int line) {
    return QStringLiteral("D%1").arg(line);
}

QString differingLines(const PatternReading &reading) {
    QStringList lines;
    // From D7 down, so the names come in the order in which the levels are printed, highest bit at
    // the left.
    for (int line = 7; line >= 0; --line)
        if (level(reading.written, line) != level(reading.read, line))
            lines.append(QStringLiteral("%1 reads %2")
                             .arg(lineName(line))
                             .arg(int(level(reading.read, line))));
    return lines.join(QStringLiteral(", "));
}

QString LineVerdict::text() const {
    switch (kind) {
    case Kind::Ok:
        return QStringLiteral("ok");
    case Kind::StuckAt0:
        return QStringLiteral("stuck at 0");
    case Kind::StuckAt1:
        return QStringLiteral("stuck at 1");
    case Kind::ShortedTo:
        return QStringLiteral("shorted to %1").arg(lineName(other));
    // A faulty line has no simple name for what is wrong, so it leaves the switch for the counted
    // text below.
    case Kind::Faulty:
        break;
    }
    return QStringLiteral("wrong in %1 of %2 patterns").arg(wrong).arg(readings);
}

std::array<LineVerdict, 8> diagnoseLines(const std::vector<PatternReading> &readings) {
    std::array<LineVerdict, 8> verdicts;
    for (int line = 0; line < 8; ++line) {
        LineVerdict &verdict = verdicts[std::size_t(line)];
        verdict.readings = int(readings.size());
        // Which combinations occurred at least once; the two levels serve as the indexes. A line
        // written 1 that read 0 sets read[1][0].
        bool read[2][2] = {}; // [written][read]
        for (const PatternReading &reading : readings) {
            const bool written = level(reading.written, line);
            const bool got = level(reading.read, line);
            read[written][got] = true;
            if (written != got)
                ++verdict.wrong;
        }
        verdict.readWhenWritten0 = levelsSeen(read[0][0], read[0][1]);
        verdict.readWhenWritten1 = levelsSeen(read[1][0], read[1][1]);
        // Without a wrong reading the kind stays Ok. That also holds for an empty list, so a
        // caller must not take Ok as proof that the line was read.
        if (verdict.wrong == 0)
            continue;
        // From here at least one reading was wrong, so at least one of the two is true. A line
        // that never read 1 must have been written 1 at some point, and the same the other way
        // round.
        const bool reads0 = read[0][0] || read[1][0];
        const bool reads1 = read[0][1] || read[1][1];
        if (!reads1) {
            verdict.kind = LineVerdict::Kind::StuckAt0;
            continue;
        }
        if (!reads0) {
            verdict.kind = LineVerdict::Kind::StuckAt1;
            continue;
        }
        // Shorted to another line: wherever this line read wrong, it read what the other was
        // written (the other line won, whichever way the two fight it out).
        verdict.kind = LineVerdict::Kind::Faulty;
        int candidates = 0;
        for (int other = 0; other < 8; ++other) {
            if (other == line)
                continue;
            // Readings where this line was right say nothing against a candidate, so just the
            // wrong ones are compared. If D0 reads 1 while 0x04 is written, D2 is the one other
            // line written 1, and that reading alone rules out the remaining six.
            bool follows = true;
            for (const PatternReading &reading : readings)
                if (level(reading.written, line) != level(reading.read, line) &&
                    level(reading.read, line) != level(reading.written, other))
                    follows = false;
            if (follows) {
                ++candidates;
                verdict.other = other;
            }
        }
        // With few readings several lines can fit, and none is then named. The loop has left the
        // last fit in other, so it goes back to -1 unless it is the single one.
        if (candidates == 1)
            verdict.kind = LineVerdict::Kind::ShortedTo;
        else
            verdict.other = -1;
    }
    return verdicts;
}
