// SPDX-License-Identifier: MIT
#include "linestate.h"

#include <QStringList>

using namespace Qt::StringLiterals;

// With outputs 11110000 and levels 10100000 before, making D4 a low output, D0 a high one and D7
// an input gives outputs 01110001 and levels 10100001; D7 keeps its latch bit.
LineState applied(LineState before, LineChange change) {
    const std::uint8_t named = change.named();
    LineState after;
    after.outputs = std::uint8_t((before.outputs & ~named) | change.outputs);
    // An input named keeps its latch bit: it drives nothing, and a later output starts from
    // the level it had.
    after.levels =
        std::uint8_t((before.levels & ~change.outputs) | (change.levels & change.outputs));
    return after;
}

// The XOR marks lines whose pin and latch differ, and the mask drops the inputs, which the latch
// does not drive. Outputs 11110000, levels 10100000 and pins 10000101 give 00100000, D5 alone.
std::uint8_t contradictedOutputs(LineState state, std::uint8_t pins) {
    return std::uint8_t((pins ^ state.levels) & state.outputs);
}

QString lineNames(std::uint8_t mask) {
    QStringList names;
    for (int line = 7; line >= 0; --line)
        if (mask & (1u << line))
            names.append(u"D%1"_s.arg(line));
    return names.isEmpty() ? u"none"_s : names.join(u' ');
}

QString levelBits(std::uint8_t levels) {
    // Padded with zeros to eight digits, the length parseStateText() insists on.
    return u"%1"_s.arg(uint(levels), 8, 2, QLatin1Char('0'));
}

QString stateText(LineState state) {
    return u"outputs %1\nlevels %2\n"_s.arg(levelBits(state.outputs), levelBits(state.levels));
}

std::optional<LineState> parseStateText(const QString &text) {
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() != 2)
        return std::nullopt;
    const auto field = [](const QString &line, const QString &name) -> std::optional<std::uint8_t> {
        // Empty parts are kept here, so a doubled space makes three words and the line is refused.
        const QStringList words = line.split(u' ');
        if (words.size() != 2 || words.at(0) != name || words.at(1).size() != 8)
            return std::nullopt;
        bool ok = false;
        // Eight binary digits cannot exceed 255, so the narrowing below loses nothing.
        const uint value = words.at(1).toUInt(&ok, 2);
        if (!ok)
            return std::nullopt;
        return std::uint8_t(value);
    };
    const std::optional<std::uint8_t> outputs = field(lines.at(0), u"outputs"_s);
    const std::optional<std::uint8_t> levels = field(lines.at(1), u"levels"_s);
    if (!outputs || !levels)
        return std::nullopt;
    return LineState{*outputs, *levels};
}
