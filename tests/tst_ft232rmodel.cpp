// SPDX-License-Identifier: MIT
// The FT232R that the umockdev chip and the kernel leg's gadget both play: the levels on D0 to
// D7 from the mode, the mask, the latch and the faults of the lines, what the bytes on bulk OUT
// do in each mode, and the baud rate a divisor stands for.

#include "fakes/ft232rmodel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

// The fill character keeps two digits: 0x0a gives "0a". The expected states in the rows are
// compared as text, so width and lower case both count.
QString hex(std::uint8_t byte) {
    return u"%1"_s.arg(uint(byte), 2, 16, QChar(u'0'));
}

// One step to the chip, written as the gadget's commands are: "mode <mode> <mask>" (a
// set-bit-mode request, in hex), "write <hex bytes>" (one bulk OUT transfer, perhaps empty),
// "stuck <line> <0|1>", "short <line> <line>", "healthy" (no faults). False for a step it does
// not know.
bool take(Ft232r::Lines &lines, const QString &step) {
    // Skipping empty parts lets extra spaces pass, and value(0) gives an empty command for an
    // empty step, which then falls through to the false at the end instead of indexing an empty
    // list.
    const QStringList words = step.split(u' ', Qt::SkipEmptyParts);
    const QString command = words.value(0);
    if (command == u"mode"_s && words.size() == 3) {
        // The mode goes in the high byte and the mask in the low one: "mode 01 81" becomes 0x0181.
        lines.setBitMode(
            std::uint16_t(words[1].toUInt(nullptr, 16) << 8 | words[2].toUInt(nullptr, 16)));
    } else if (command == u"write"_s) {
        // The words after the command are joined before decoding, so "write 01 02 f0" is one
        // transfer of three bytes, not three transfers. A bare "write" still reaches the model,
        // with length 0.
        const QByteArray bytes = QByteArray::fromHex(words.mid(1).join(QString()).toLatin1());
        lines.takeBulkOut(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                          std::size_t(bytes.size()));
    } else if (command == u"stuck"_s && words.size() == 3) {
        // The line is a decimal number, and a level other than "1" counts as 0.
        lines.setStuck(words[1].toInt(), words[2] == u"1"_s);
    } else if (command == u"short"_s && words.size() == 3) {
        lines.shortLines(words[1].toInt(), words[2].toInt());
    } else if (command == u"healthy"_s && words.size() == 1) {
        lines.clearFaults();
    } else {
        // A known command with the wrong number of words ends here too, so a mistyped row fails
        // instead of being skipped.
        return false;
    }
    return true;
}

// As the gadget's "state" shows it.
QString stateOf(const Ft232r::Lines &lines) {
    return u"mode %1 mask %2 latch %3 pins %4"_s.arg(hex(lines.mode()), hex(lines.mask()),
                                                     hex(lines.latch()), hex(lines.pins()));
}

} // namespace

// Qt Test runs each _data slot first and then the slot of the same name once per row, so the two
// names must stay paired. The line rows are scripts: steps played on a fresh chip, then its whole
// state compared as one string. The baud rate rows call a plain function and need no chip.
class tst_Ft232rModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lines_data();
    void lines();
    void baudRate_data();
    void baudRate();
};

void tst_Ft232rModel::lines_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("state");

    // The modes, masks and latch.
    QTest::newRow("as plugged in") << QStringList() << u"mode 00 mask 00 latch 00 pins ff"_s;
    QTest::newRow("bit-bang, every line an output, 00 written")
        << QStringList{u"mode 01 ff"_s, u"write 00"_s} << u"mode 01 mask ff latch 00 pins 00"_s;
    QTest::newRow("bit-bang, every line an output, a5 written")
        << QStringList{u"mode 01 ff"_s, u"write a5"_s} << u"mode 01 mask ff latch a5 pins a5"_s;
    QTest::newRow("bit-bang, every line an input: the pull-ups")
        << QStringList{u"mode 01 00"_s, u"write 00"_s} << u"mode 01 mask 00 latch 00 pins ff"_s;
    // The inputs read 1 and the outputs read their latch bits: 00 on D7 and D0, with 7e for the
    // other six lines.
    QTest::newRow("bit-bang, D7 and D0 outputs, 00 written")
        << QStringList{u"mode 01 81"_s, u"write 00"_s} << u"mode 01 mask 81 latch 00 pins 7e"_s;
    // 66 has 0 in bits 7 and 0, so the pins are again 7e. The latch still holds the full byte,
    // including the bits the mask keeps off the lines.
    QTest::newRow("bit-bang, D7 and D0 outputs, 66 written: the inputs stay 1")
        << QStringList{u"mode 01 81"_s, u"write 66"_s} << u"mode 01 mask 81 latch 66 pins 7e"_s;
    QTest::newRow("bit-bang, a write of three bytes: the last stays")
        << QStringList{u"mode 01 ff"_s, u"write 01 02 f0"_s}
        << u"mode 01 mask ff latch f0 pins f0"_s;
    QTest::newRow("bit-bang, a write of no bytes changes nothing")
        << QStringList{u"mode 01 ff"_s, u"write 5a"_s, u"write"_s}
        << u"mode 01 mask ff latch 5a pins 5a"_s;
    QTest::newRow("synchronous bit-bang drives the mask's lines too")
        << QStringList{u"mode 04 0f"_s, u"write 0a"_s} << u"mode 04 mask 0f latch 0a pins fa"_s;
    // A mask with bit-bang mode off: the lines are the UART's, whatever the mask.
    QTest::newRow("mask ff with bit-bang off: every line 1, the write a serial character")
        << QStringList{u"mode 00 ff"_s, u"write 00"_s} << u"mode 00 mask ff latch 00 pins ff"_s;
    QTest::newRow("bit-bang left with its mask: the lines 1, the latch kept")
        << QStringList{u"mode 01 ff"_s, u"write 5a"_s, u"mode 00 ff"_s}
        << u"mode 00 mask ff latch 5a pins ff"_s;
    // The second write differs from the first on purpose: had 00 reached the latch, the state
    // would show latch 00 and not 5a.
    QTest::newRow("a write after bit-bang is left does not reach the latch")
        << QStringList{u"mode 01 ff"_s, u"write 5a"_s, u"mode 00 ff"_s, u"write 00"_s}
        << u"mode 00 mask ff latch 5a pins ff"_s;
    // Only the low half of 5a is driven, giving 0a, and the four inputs add f0: fa.
    QTest::newRow("bit-bang again: the kept latch on the new mask's lines")
        << QStringList{u"mode 01 ff"_s, u"write 5a"_s, u"mode 00 00"_s, u"mode 01 0f"_s}
        << u"mode 01 mask 0f latch 5a pins fa"_s;
    QTest::newRow("CBUS bit-bang leaves D0 to D7 to the UART")
        << QStringList{u"mode 20 ff"_s, u"write 00"_s} << u"mode 20 mask ff latch 00 pins ff"_s;

    // Stuck lines, in and out of bit-bang mode.
    QTest::newRow("D3 stuck at 0 under outputs at 1")
        << QStringList{u"mode 01 ff"_s, u"write ff"_s, u"stuck 3 0"_s}
        << u"mode 01 mask ff latch ff pins f7"_s;
    QTest::newRow("D5 stuck at 1 under outputs at 0")
        << QStringList{u"mode 01 ff"_s, u"write 00"_s, u"stuck 5 1"_s}
        << u"mode 01 mask ff latch 00 pins 20"_s;
    QTest::newRow("D3 stuck at 0 with bit-bang off")
        << QStringList{u"mode 00 ff"_s, u"stuck 3 0"_s} << u"mode 00 mask ff latch 00 pins f7"_s;
    QTest::newRow("D3 stuck at 0, then at 1: the last holds")
        << QStringList{u"mode 01 ff"_s, u"write 00"_s, u"stuck 3 0"_s, u"stuck 3 1"_s}
        << u"mode 01 mask ff latch 00 pins 08"_s;

    // Shorted lines.
    QTest::newRow("D1 and D2 shorted, D1 an output at 0, D2 an input")
        << QStringList{u"mode 01 02"_s, u"write 00"_s, u"short 1 2"_s}
        << u"mode 01 mask 02 latch 00 pins f9"_s;
    QTest::newRow("D1 and D2 shorted, both inputs")
        << QStringList{u"mode 01 00"_s, u"short 1 2"_s} << u"mode 01 mask 00 latch 00 pins ff"_s;
    QTest::newRow("D1 and D2 shorted, outputs at 0 and 1: the 0 wins")
        << QStringList{u"mode 01 06"_s, u"write 04"_s, u"short 1 2"_s}
        << u"mode 01 mask 06 latch 04 pins f9"_s;
    // The latch still holds 00 under mask ff here, so a short worked out from the latch without
    // regard to the mode would wrongly pull both lines down.
    QTest::newRow("D1 and D2 shorted with bit-bang off: nothing drives a 0")
        << QStringList{u"mode 01 ff"_s, u"write 00"_s, u"mode 00 ff"_s, u"short 1 2"_s}
        << u"mode 00 mask ff latch 00 pins ff"_s;
    QTest::newRow("D0, D1 and D2 in a chain of shorts, D0 at 0")
        << QStringList{u"mode 01 01"_s, u"write 00"_s, u"short 0 1"_s, u"short 1 2"_s}
        << u"mode 01 mask 01 latch 00 pins f8"_s;
    // The order matters to a model that walks the shorts once: 1-2 would find both lines at 1,
    // then 0-1 would pull down D1 only, leaving D2 high and the pins at fc. The 0 has to travel
    // the whole chain, whichever short came first.
    QTest::newRow("the same chain, its shorts made the other way round")
        << QStringList{u"mode 01 01"_s, u"write 00"_s, u"short 1 2"_s, u"short 0 1"_s}
        << u"mode 01 mask 01 latch 00 pins f8"_s;
    // A stuck line changes its own reading and is not passed through the short: fd, where a 0
    // carried on to D2 would give f9.
    QTest::newRow("D1 stuck at 0 and shorted to D2: the stuck line alone reads 0")
        << QStringList{u"mode 01 ff"_s, u"write ff"_s, u"stuck 1 0"_s, u"short 1 2"_s}
        << u"mode 01 mask ff latch ff pins fd"_s;
    // With the faults still in place D1, D2 and D3 would read 0, pins f1. Clearing them leaves
    // mode, mask and latch alone, so D1 stays at its driven 0.
    QTest::newRow("healthy again: no line stuck, none shorted")
        << QStringList{u"mode 01 02"_s, u"write 00"_s, u"stuck 3 0"_s, u"short 1 2"_s, u"healthy"_s}
        << u"mode 01 mask 02 latch 00 pins fd"_s;
}

void tst_Ft232rModel::lines() {
    QFETCH(QStringList, steps);
    QFETCH(QString, state);
    Ft232r::Lines lines;
    // A failed check returns from the slot at once, so the state is not compared after an unknown
    // step.
    for (const QString &step : steps)
        QVERIFY2(take(lines, step), qPrintable(u"unknown step: "_s + step));
    QCOMPARE(stateOf(lines), state);
}

void tst_Ft232rModel::baudRate_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("rate");
    // Divisors 0 and 1 are special cases: dividing 3 MHz by them would give no result for 0 and 3
    // MHz for 1.
    QTest::newRow("divisor 0: 3 MHz") << 0x0000 << 0 << 3000000;
    QTest::newRow("divisor 1: 2 MHz") << 0x0001 << 0 << 2000000;
    QTest::newRow("300 baud: 10000") << 0x2710 << 0 << 300;
    // 0x4138 has 0x138 = 312 in its low 14 bits and bit 14 set for 4/8: 3000000 / 312.5 = 9600.
    QTest::newRow("9600 baud: 312 and 4/8") << 0x4138 << 0 << 9600;
    // The eighths as wValue's bits 15 and 14 and wIndex's bit 0 code them, on 26.
    QTest::newRow("26") << 0x001A << 0 << 115384;
    // Rates are cut, not rounded: 3000000 / 26.125 is 114832.5 and the row expects 114832.
    QTest::newRow("26 and 1/8") << 0xC01A << 0 << 114832;
    QTest::newRow("26 and 2/8") << 0x801A << 0 << 114285;
    QTest::newRow("26 and 3/8") << 0x001A << 1 << 113744;
    QTest::newRow("26 and 5/8") << 0x401A << 1 << 112676;
    QTest::newRow("26 and 7/8") << 0xC01A << 1 << 111627;
    // 0xFF00 leaves bit 0 clear, so the fraction stays 4/8 and the rate matches the 9600 row
    // above.
    QTest::newRow("wIndex's other bits are not the divisor's") << 0x4138 << 0xFF00 << 9600;
    // All 14 divisor bits set, and 7/8: 3000000 / 16383.875 is just over 183.
    QTest::newRow("the largest divisor") << 0xFFFF << 1 << 183;
}

void tst_Ft232rModel::baudRate() {
    QFETCH(int, value);
    QFETCH(int, index);
    QFETCH(int, rate);
    // The columns are int to keep the rows plain; the casts give the 16-bit request fields, and
    // the same type on both sides as QCOMPARE wants.
    QCOMPARE(Ft232r::baudRate(std::uint16_t(value), std::uint16_t(index)), std::uint32_t(rate));
}

QTEST_APPLESS_MAIN(tst_Ft232rModel)

#include "tst_ft232rmodel.moc"
