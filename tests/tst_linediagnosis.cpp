// SPDX-License-Identifier: MIT
// The module check's verdict on each line, from what modules with known faults read back for
// the patterns the check writes: faults the emulated FT232R does not model as well as those it
// does (a short where 1 wins, two faults at once, a line that fails only once).

#include "linediagnosis.h"

#include <QTest>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// What a module reads back for the levels written.
using Module = std::function<std::uint8_t(std::uint8_t)>;

constexpr std::uint8_t bit(int line) {
    return std::uint8_t(1u << line);
}

bool level(std::uint8_t byte, int line) {
    return byte & bit(line);
}

std::uint8_t withLine(std::uint8_t byte, int line, bool value) {
    return value ? std::uint8_t(byte | bit(line)) : std::uint8_t(byte & ~bit(line));
}

// Two shorted lines: both read the AND (0 wins) or the OR (1 wins) of what they are written.
Module shorted(int first, int second, bool oneWins) {
    return [=](std::uint8_t written) {
        const bool a = level(written, first);
        const bool b = level(written, second);
        const bool both = oneWins ? a || b : a && b;
        return withLine(withLine(written, first, both), second, both);
    };
}

// D7 first, as the check lists them.
QStringList verdicts(const Module &module) {
    std::vector<PatternReading> readings;
    for (const LinePattern &pattern : outputPatterns())
        readings.push_back({pattern.levels, module(pattern.levels)});
    const std::array<LineVerdict, 8> lines = diagnoseLines(readings);
    QStringList result;
    for (int line = 7; line >= 0; --line)
        result.append(lines[std::size_t(line)].text());
    return result;
}

// All lines ok but the ones given, D7 first.
QStringList okBut(std::initializer_list<std::pair<int, QString>> faulty) {
    QStringList result(8, u"ok"_s);
    for (const auto &[line, verdict] : faulty)
        result[7 - line] = verdict;
    return result;
}

} // namespace

class tst_LineDiagnosis : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void patterns();
    void verdict_data();
    void verdict();
    void readBackColumns();
};

void tst_LineDiagnosis::patterns() {
    // Every line is written 0 and 1, and for every pair of lines there is a pattern where
    // they are written differently each way round.
    const std::vector<LinePattern> patterns = outputPatterns();
    QCOMPARE(patterns.size(), std::size_t(18));
    for (int first = 0; first < 8; ++first) {
        for (int second = 0; second < 8; ++second) {
            if (first == second)
                continue;
            const bool apart = std::any_of(patterns.begin(), patterns.end(), [&](const auto &p) {
                return level(p.levels, first) && !level(p.levels, second);
            });
            QVERIFY2(apart, qPrintable(u"D%1 and D%2"_s.arg(first).arg(second)));
        }
    }
}

void tst_LineDiagnosis::verdict_data() {
    QTest::addColumn<Module>("module");
    QTest::addColumn<QStringList>("verdicts");

    QTest::newRow("healthy") << Module([](std::uint8_t written) { return written; }) << okBut({});
    QTest::newRow("D2 stuck at 1, D5 stuck at 0")
        << Module([](std::uint8_t written) { return withLine(withLine(written, 2, 1), 5, 0); })
        << okBut({{2, u"stuck at 1"_s}, {5, u"stuck at 0"_s}});
    QTest::newRow("D4 and D6 shorted, 0 wins")
        << shorted(4, 6, false) << okBut({{4, u"shorted to D6"_s}, {6, u"shorted to D4"_s}});
    QTest::newRow("D0 and D1 shorted, 1 wins")
        << shorted(0, 1, true) << okBut({{0, u"shorted to D1"_s}, {1, u"shorted to D0"_s}});
    QTest::newRow("D3 follows D2")
        << Module([](std::uint8_t written) { return withLine(written, 3, level(written, 2)); })
        << okBut({{3, u"shorted to D2"_s}});
    QTest::newRow("D6 wrong once") << Module([](std::uint8_t written) {
        return written == bit(6) ? std::uint8_t(0) : written;
    }) << okBut({{6, u"wrong in 1 of 18 patterns"_s}});
    QTest::newRow("D5 inverted") << Module([](std::uint8_t written) {
        return std::uint8_t(written ^ bit(5));
    }) << okBut({{5, u"wrong in 18 of 18 patterns"_s}});
    QTest::newRow("all stuck at 1") << Module([](std::uint8_t) { return std::uint8_t(0xFF); })
                                    << QStringList(8, u"stuck at 1"_s);
}

void tst_LineDiagnosis::verdict() {
    QFETCH(Module, module);
    QFETCH(QStringList, verdicts);
    QCOMPARE(::verdicts(module), verdicts);
}

void tst_LineDiagnosis::readBackColumns() {
    std::vector<PatternReading> readings;
    const Module module = shorted(1, 2, false);
    for (const LinePattern &pattern : outputPatterns())
        readings.push_back({pattern.levels, module(pattern.levels)});
    const std::array<LineVerdict, 8> lines = diagnoseLines(readings);
    QCOMPARE(lines[1].readWhenWritten0, u"0"_s);
    QCOMPARE(lines[1].readWhenWritten1, u"0 and 1"_s);
    QCOMPARE(lines[0].readWhenWritten0, u"0"_s);
    QCOMPARE(lines[0].readWhenWritten1, u"1"_s);
    QCOMPARE(differingLines({0x06, 0x00}), u"D2 reads 0, D1 reads 0"_s);
    QCOMPARE(differingLines({0x06, 0x06}), QString());
}

QTEST_APPLESS_MAIN(tst_LineDiagnosis)
#include "tst_linediagnosis.moc"
