// SPDX-License-Identifier: MIT
// Random sequences of user actions and module events through the real window, each step held
// against the reference model in tests/model: the window must tell the truth about every
// call, in any order of actions.

#include "model/sequencerunner.h"
#include "model/shrink.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <random>

#ifndef ORVANT_MODEL_DEFAULT_SEQUENCES
// The build can define another default, and ORVANT_MODEL_SEQUENCES overrides either one at run
// time.
#define ORVANT_MODEL_DEFAULT_SEQUENCES 10000
#endif

using namespace Qt::StringLiterals;

namespace {

// Fixed, so that a run without ORVANT_MODEL_SEED makes the same sequences each time and a failure
// can be repeated.
constexpr std::uint64_t DefaultSeed = 20261222;
constexpr int LongestSequence = 50;

// Falls back when the variable is unset or is not a number. Base 0 follows the C prefixes: "0x10"
// is 16 and "010" is 8. A 0 is a valid value, so ORVANT_MODEL_SEQUENCES=0 runs no sequence at all.
std::uint64_t environmentNumber(const char *name, std::uint64_t fallback) {
    bool ok = false;
    const std::uint64_t value = qEnvironmentVariable(name).toULongLong(&ok, 0);
    return ok ? value : fallback;
}

// Sequence `index` of a run depends on the seed and its index only, so that one sequence can
// be made again without the ones before it.
struct GeneratedSequence {
    int moduleCount = 1;
    ModelSequence steps;
};

GeneratedSequence generate(std::uint64_t seed, std::uint64_t index) {
    // The product wraps around, which is well defined for unsigned numbers. Adding the plain seed
    // would make neighbouring seeds share sequences: seed 1 with index 5 and seed 2 with index 4
    // would both give 6. All draws below come from this one generator, so adding or moving a draw
    // changes the sequences that a known seed stands for.
    std::mt19937_64 random(seed * 0x9E3779B97F4A7C15ull + index);
    GeneratedSequence sequence;
    // Mostly the one module of the bench, sometimes none or two.
    const int modules = std::uniform_int_distribution<int>(0, 9)(random);
    // Of the ten equally likely numbers, 0 gives no module, 1 to 7 give one, and 8 and 9 give two.
    sequence.moduleCount = modules == 0 ? 0 : modules < 8 ? 1 : 2;
    const int length = std::uniform_int_distribution<int>(1, LongestSequence)(random);
    const QStringList rates = rateEntries();
    for (int step = 0; step < length; ++step)
        sequence.steps.push_back(randomStep(random, sequence.moduleCount, rates));
    return sequence;
}

// The handler that was installed before, kept by initTestCase. The filter below needs it to pass
// on what it does not drop.
QtMessageHandler qtHandler = nullptr;

// The offscreen platform warns on every message box and popup that it cannot raise, grab or
// resize windows as a desktop would; thousands of those lines would bury a real failure.
void quietPlatformHandler(QtMsgType type, const QMessageLogContext &context,
                          const QString &message) {
    // Both the type and the start of the text must match, so other warnings of the platform still
    // appear.
    if (type == QtWarningMsg && message.startsWith(u"This plugin does not support"_s))
        return;
    qtHandler(type, context, message);
}

// Numbers the steps from 1, as the failure messages do, whereas the step in a failure counts from
// 0.
QString listing(const ModelSequence &steps) {
    QStringList lines;
    for (std::size_t index = 0; index < steps.size(); ++index)
        lines.append(QStringLiteral("  %1. %2").arg(index + 1).arg(describeStep(steps[index])));
    return lines.join(QLatin1Char('\n'));
}

// What index means depends on the action: a line for ChooseDirection, a module for Unplug. Fields
// not set here keep the defaults of ModelStep.
ModelStep step(UserAction action, int index = 0) {
    ModelStep made;
    made.action = action;
    made.index = index;
    return made;
}

// One of the window's operations; for the rate, index is the row chosen from the popup.
ModelStep operate(PanelOperation operation, int index = 0) {
    ModelStep made = step(UserAction::Operate, index);
    made.operation = operation;
    return made;
}

ModelStep typed(UserAction action, const QString &text, bool confirm, bool append = false) {
    ModelStep made = step(action);
    made.text = text;
    made.confirm = confirm;
    made.append = append;
    return made;
}

ModelStep key(RateKey which) {
    ModelStep made = step(UserAction::StepRateWithKey);
    made.key = which;
    return made;
}

// A fault that is injected as a step is known to the reference model as well, unlike the hidden
// one in disagreementIsFoundAndShrunk. The model can therefore expect the failing call.
ModelStep fault(DriverFunction function, FT_STATUS status, bool persistent) {
    ModelStep made = step(UserAction::InjectFault);
    made.function = function;
    made.status = status;
    made.persistent = persistent;
    return made;
}

} // namespace

// Lets a whole sequence be a column of test data, which Qt Test carries through the meta-type
// system. The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ModelSequence)

class tst_ModelSequences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void chosenSequences_data();
    void chosenSequences();
    void disagreementIsFoundAndShrunk();
    void randomSequences();
};

void tst_ModelSequences::initTestCase() {
    setUpTestApplication();
    // Installed once and left in place for all the tests of this program.
    qtHandler = qInstallMessageHandler(quietPlatformHandler);
}

void tst_ModelSequences::chosenSequences_data() {
    QTest::addColumn<int>("modules");
    QTest::addColumn<ModelSequence>("steps");
    // The popup choice stands between two key steps, so the last Down has to start from the chosen
    // row. The second Close finds no open module.
    QTest::newRow("open, rates by key and popup, mode, outputs, close")
        << 1
        << ModelSequence{operate(PanelOperation::Search),
                         operate(PanelOperation::Open),
                         key(RateKey::Down),
                         key(RateKey::Down),
                         key(RateKey::Up),
                         operate(PanelOperation::Rate, 10),
                         key(RateKey::Down),
                         step(UserAction::ChooseDirectionRow, 0x81),
                         operate(PanelOperation::Mode),
                         step(UserAction::ChooseOutput, 7),
                         operate(PanelOperation::SetOutputs),
                         operate(PanelOperation::AllHigh),
                         operate(PanelOperation::Close),
                         operate(PanelOperation::Close)};
    // The confirmed 9600 is what Down starts from. The 300 is typed but not confirmed, and a
    // search comes before the next key.
    QTest::newRow("typed rate made current, then stepped from")
        << 1
        << ModelSequence{operate(PanelOperation::Open),
                         typed(UserAction::TypeRate, u"9600"_s, true),
                         key(RateKey::Down),
                         typed(UserAction::TypeRate, u"300"_s, false),
                         operate(PanelOperation::Search),
                         key(RateKey::Up),
                         key(RateKey::PageDown)};
    // Open is repeated because its fault is not persistent and the second try meets the driver
    // without it. The rate fault is persistent and needs the ClearFaults step before the last
    // Down. After Replug the module is opened again.
    QTest::newRow("every call failing, then the module pulled and put back")
        << 1
        << ModelSequence{fault(DriverFunction::ListDevices, FT_IO_ERROR, false),
                         operate(PanelOperation::Search),
                         fault(DriverFunction::Open, FT_DEVICE_NOT_FOUND, false),
                         operate(PanelOperation::Open),
                         operate(PanelOperation::Open),
                         fault(DriverFunction::SetBaudRate, FT_INVALID_BAUD_RATE, true),
                         key(RateKey::Down),
                         step(UserAction::ChooseDirectionRow, 0xFF),
                         fault(DriverFunction::SetBitMode, FT_NOT_SUPPORTED, false),
                         operate(PanelOperation::Mode),
                         step(UserAction::Unplug, 0),
                         operate(PanelOperation::Mode),
                         operate(PanelOperation::Search),
                         step(UserAction::Replug, 0),
                         operate(PanelOperation::Open),
                         step(UserAction::ClearFaults),
                         key(RateKey::Down),
                         operate(PanelOperation::Close)};
    // No direction is chosen yet, so Mode brings up the message box. Search and Open come last
    // because their reports replace the typed texts.
    QTest::newRow("message box, typed texts overwritten by reports")
        << 0
        << ModelSequence{operate(PanelOperation::Mode),
                         typed(UserAction::TypeCount, u"7"_s, true),
                         typed(UserAction::TypeState, u"xy"_s, false, true),
                         typed(UserAction::TypeRate, u"9600"_s, true),
                         operate(PanelOperation::Search),
                         operate(PanelOperation::Open)};
}

void tst_ModelSequences::chosenSequences() {
    QFETCH(int, modules);
    QFETCH(ModelSequence, steps);
    // An empty result means that window and model agreed after every step; otherwise it holds the
    // first step at which they did not.
    const auto failure = runSequence(modules, steps);
    if (failure)
        QFAIL(qPrintable(QStringLiteral("after step %1: %2\n%3")
                             .arg(failure->step + 1)
                             .arg(failure->message, listing(steps))));
}

void tst_ModelSequences::disagreementIsFoundAndShrunk() {
    // A fault the model is not told of must show at the first call it spoils, and shrinking
    // must leave just that call.
    const auto hiddenFault = [](SimulatedDriver &driver) {
        // It must last until cleared: shrinking moves the write to other places in the sequence,
        // and the fault has to be there whenever the write comes.
        driver.injectFault(DriverFunction::Write, FT_IO_ERROR,
                           SimulatedDriver::Persistence::UntilCleared);
    };
    const ModelSequence steps{
        operate(PanelOperation::Search),      operate(PanelOperation::Open),
        step(UserAction::ChooseDirection, 3), key(RateKey::Down),
        operate(PanelOperation::AllLow),      operate(PanelOperation::Search)};
    const auto failure = runSequence(1, steps, hiddenFault);
    QVERIFY(failure);
    // Counted from 0, this is AllLow, the first step that writes. The four steps before it make
    // other calls, so the fault stays unseen until then.
    QCOMPARE(failure->step, 4);
    QVERIFY2(failure->message.contains(u"FT_Write"_s), qPrintable(failure->message));
    // The predicate is true while a candidate still fails. Each candidate is run with the same
    // hidden fault, or none of them would fail.
    const ModelSequence shortest = shrinkSequence(steps, [&](const ModelSequence &candidate) {
        return runSequence(1, candidate, hiddenFault).has_value();
    });
    // Not even Open is left: a write without an open module also meets the injected fault, which
    // the model does not expect.
    QCOMPARE(shortest.size(), std::size_t(1));
    QCOMPARE(shortest.front().action, UserAction::Operate);
    QCOMPARE(shortest.front().operation, PanelOperation::AllLow);
}

void tst_ModelSequences::randomSequences() {
    // Under the sanitizers a smaller default count keeps the run short (see reliability.cmake).
    const std::uint64_t count =
        environmentNumber("ORVANT_MODEL_SEQUENCES", ORVANT_MODEL_DEFAULT_SEQUENCES);
    const std::uint64_t seed = environmentNumber("ORVANT_MODEL_SEED", DefaultSeed);
    QElapsedTimer timer;
    timer.start();
    std::uint64_t steps = 0;
    for (std::uint64_t index = 0; index < count; ++index) {
        const GeneratedSequence sequence = generate(seed, index);
        steps += sequence.steps.size();
        const auto failure = runSequence(sequence.moduleCount, sequence.steps);
        if (!failure)
            continue;
        // Only the steps are shrunk. The number of modules stays that of the failing sequence,
        // since the steps were drawn for it.
        const ModelSequence shortest =
            shrinkSequence(sequence.steps, [&](const ModelSequence &candidate) {
                return runSequence(sequence.moduleCount, candidate).has_value();
            });
        // The shortest sequence is run once more for its own step and message, which can differ
        // from those of the long one. A failure that does not repeat gives no result here, and the
        // report then shows -1 and says so.
        const auto shortFailure = runSequence(sequence.moduleCount, shortest);
        // QFAIL leaves the function, so the run ends at the first failing sequence. The seed fills
        // both places marked %1.
        QFAIL(qPrintable(
            QStringLiteral("seed %1, sequence %2 (%3 modules) failed after step %4 of %5: %6\n"
                           "Shortest failing sequence (%7 steps), after step %8: %9\n%10\n"
                           "Run again with ORVANT_MODEL_SEED=%1.")
                .arg(seed)
                .arg(index)
                .arg(sequence.moduleCount)
                .arg(failure->step + 1)
                .arg(sequence.steps.size())
                .arg(failure->message)
                .arg(shortest.size())
                .arg(shortFailure ? shortFailure->step + 1 : -1)
                .arg(shortFailure ? shortFailure->message : u"(passed when run again)"_s,
                     listing(shortest))));
    }
    // The casts make the arguments fit the format, because std::uint64_t is unsigned long on some
    // platforms.
    qInfo("%llu sequences, %llu steps, seed %llu, %lld ms", static_cast<unsigned long long>(count),
          static_cast<unsigned long long>(steps), static_cast<unsigned long long>(seed),
          static_cast<long long>(timer.elapsed()));
}

QTEST_MAIN(tst_ModelSequences)
#include "tst_modelsequences.moc"
